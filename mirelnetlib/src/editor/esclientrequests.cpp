// CESClient requests: the selected configuration and the release of the open
// object, adds and deletes, the selected configuration's commands and the
// configuration-set services (the object protocol's gets, saves, commits and
// files are rows, esfamilyrequests.cpp). Each builds
// its message through the client core (64-bit sizes, refused above the i32
// length) and returns whether it was written; nothing is sent on a refusal.
#include <cstring>

#include "esclient.h"

using mirel::editor::EditorRequest;

namespace {

// The group of every message put together by SendParts or BuildMessage in this file; the answer
// handlers test for the same number.
constexpr unsigned kGroupConfig = 1;
// The handlers of the object slot use these numbers as well: 14, 40, 41 and 42 come back as an
// added object, 15 as a deleted one.
constexpr unsigned kAdd = 14, kDelete = 15, kAddByOther = 40, kAddCoc = 41, kAddCocWithOptions = 42;
// These four must stay consecutive and in this order, since the answer handler derives the
// operation by subtracting 16.
constexpr unsigned kSaveAsSubWS = 16, kLoadSubWS = 17, kDeleteSubWS = 18, kCopySubWS = 19;
constexpr unsigned kDeleteByList = 37, kSendParams = 35, kAbonents = 39;

// A type and a kind travel together in an add record. Type 115 is used with two kinds, 0 for a
// server and 11 for a document server.
constexpr uint32_t kTypeServer = 115, kTypeWS = 121, kTypeCOC = 112, kTypeATM = 102, kTypeDG = 104;
constexpr uint32_t kTypeController = 120, kTypeSubWS = 105;
constexpr uint32_t kKindServer = 0, kKindDocServer = 11, kKindWS = 2, kKindCOC = 9, kKindATM = 10, kKindDG = 13;
// Kind 8191 is used where a whole property record follows the add record in the same message.
constexpr uint32_t kKindRadioPublic = 3, kKindRadioIndividual = 4, kKindSingleAbonent = 5, kKindPhone = 7,
                   kKindMultiAbonent = 12, kKindByProductType = 65535, kKindWithProperty = 8191;
// The low four bits of a unit identificator name its unit type.
constexpr uint32_t kUnitTypeMask = 0xF;
// An identificator of 0x129 has 9 in its low four bits and passes as a COC; 0x122 has 2 and does
// not.
constexpr uint32_t kUnitTypeCOC = 9;
constexpr uint32_t kNavigIdSize = 28;
constexpr uint32_t kParamsSize = 24;
// Of the COC property, 4100 bytes travel; a block that carries 4168 bytes
// gets 68 zero bytes after them, never the caller's in-memory strings.
constexpr uint32_t kCocBlock = 4168;

// Reads by memcpy because the offset need not be aligned for a uint32_t. No bound is checked:
// offset plus 4 must lie inside the record.
uint32_t U32In(const void* record, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// The 12-bit unit number of an identificator in place of its low 16 bits.
uint32_t UnitNumberField(uint32_t identificator)
{
    // The high half stays and the type bits drop out: 0x00051239 keeps 0x00050000, shifted right
    // by four it yields 0x123 as the unit number, and the result is 0x00050123.
    return (identificator & 0xFFFF0000u) | ((identificator >> 4) & 0xFFFu);
}

}  // namespace

// --- the selected configuration and the open object -----------------------

bool CESClient::SendSelectedConfig(EditorRequest request, _NavigIdGUID* id)
{
    // A given id becomes the selected configuration before anything is sent and stays selected if
    // the send fails. A null id means the present selection.
    if (id)
        SetSelectConfigIdGUID(id);
    // sel is a copy, so clearing its result for the message leaves the stored selection as it was.
    _NavigIdGUID sel = SelectedConfig();
    sel.result = 0;
    return SendFixed(request, &sel);
}

bool CESClient::RequestOpenSelectConfig(_NavigIdGUID* id)
{
    return SendSelectedConfig(EditorRequest::RequestOpenSelectConfig, id);
}

bool CESClient::RequestOpenConfigNameSpace(_NavigIdGUID* id)
{
    return SendSelectedConfig(EditorRequest::RequestOpenConfigNameSpace, id);
}

bool CESClient::ReleaseObject()
{
    // The release record is made from the selected configuration; the open object's state in
    // m_current is not consulted here.
    const ObjectReleaseRequest rec = mirel::editor::MakeReleaseRequest(Selected());
    return SendFixed(EditorRequest::ReleaseObject, &rec);
}

// --- adds and deletes ------------------------------------------------------

bool CESClient::SendAdd(unsigned command, const _OBJECTADDED_UTF8& rec, const void* tail, uint64_t tailSize)
{
    // The two arrays run in parallel, part by part. Without a tail the count is 1, so the null
    // second entry is not used.
    const void* parts[] = {&rec, tail};
    const uint64_t sizes[] = {sizeof rec, tailSize};
    return SendParts(kGroupConfig, command, parts, sizes, tail ? 2 : 1);
}

// The common path of the adds that consist of a record only. If MakeAddRecord refuses, the result
// is false and nothing goes out. Note the order of the numbers: the object's own number comes
// before its parent's.
bool CESClient::AddTyped(uint32_t t, uint32_t kind, uint32_t number, uint32_t parent, uint32_t subKind,
                         uint32_t value, const std::string& name, const std::string& description, unsigned command)
{
    _OBJECTADDED_UTF8 rec;
    if (!mirel::editor::MakeAddRecord(rec, Selected(), t, kind, number, parent, subKind, value, name, description))
        return false;
    return SendAdd(command, rec, nullptr, 0);
}

bool CESClient::AddNewObjectToSelectConfig(uint32_t t, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                           std::string name, std::string description)
{
    // The arguments change places here: a is the kind, c the object's number, b its parent and d
    // the sub-kind. The value is fixed at 0.
    return AddTyped(t, a, c, b, d, 0, name, description);
}

bool CESClient::AddNewServer(uint32_t n, std::string name, std::string description)
{
    // Servers have no parent, so parent, sub-kind and value are all 0. The document server below
    // differs in its kind alone.
    return AddTyped(kTypeServer, kKindServer, n, 0, 0, 0, name, description);
}
bool CESClient::AddNewDocServer(uint32_t n, std::string name, std::string description)
{
    return AddTyped(kTypeServer, kKindDocServer, n, 0, 0, 0, name, description);
}
bool CESClient::AddNewWS(uint32_t n, std::string name, std::string description)
{
    return AddTyped(kTypeWS, kKindWS, n, 0, 0, 0, name, description);
}
bool CESClient::AddNewCOC(uint32_t n, uint32_t p, uint32_t s, std::string name, std::string description)
{
    // p becomes the parent and s the sub-kind.
    return AddTyped(kTypeCOC, kKindCOC, n, p, s, 0, name, description);
}
bool CESClient::AddNewATM(uint32_t n, uint32_t s, std::string name, std::string description)
{
    return AddTyped(kTypeATM, kKindATM, n, 0, s, 0, name, description);
}
bool CESClient::AddNewGatewayByType(uint32_t n, uint32_t protocol, std::string name, std::string description)
{
    // The protocol travels in the sub-kind field. The four methods below fix it at 1 for TCP, 2
    // for QSIG, 3 for SIP and 4 for IAX2.
    return AddTyped(kTypeDG, kKindDG, n, 0, protocol, 0, name, description);
}
bool CESClient::AddNewTcpGateway(uint32_t n, std::string name, std::string description)
{
    return AddNewGatewayByType(n, 1, name, description);
}
bool CESClient::AddNewQsigGateway(uint32_t n, std::string name, std::string description)
{
    return AddNewGatewayByType(n, 2, name, description);
}
bool CESClient::AddNewSIPGateway(uint32_t n, std::string name, std::string description)
{
    return AddNewGatewayByType(n, 3, name, description);
}
bool CESClient::AddNewIAX2Gateway(uint32_t n, std::string name, std::string description)
{
    return AddNewGatewayByType(n, 4, name, description);
}

bool CESClient::AddNewCtrlToSelectConfig(uint32_t t, uint32_t a, uint32_t b, uint32_t c, uint32_t d, int e,
                                         std::string name, std::string description)
{
    // The same exchange of b and c as in AddNewObjectToSelectConfig, with e as the value. The cast
    // keeps the bits of a negative number, so -1 is sent as 0xFFFFFFFF.
    return AddTyped(t, a, c, b, d, static_cast<uint32_t>(e), name, description);
}

bool CESClient::AddController(uint32_t coc, uint32_t kind, uint32_t n, uint32_t s, int v, const std::string& name,
                              const std::string& description)
{
    // The COC is the controller's parent, so an identificator of another unit type is refused
    // before a record is made.
    if ((coc & kUnitTypeMask) != kUnitTypeCOC)
        return false;
    return AddTyped(kTypeController, kind, n, coc, s, static_cast<uint32_t>(v), name, description);
}

// This and the four methods after it differ only in the kind they pass; the COC test and the
// conversion of v are left to AddController.
bool CESClient::AddNewControllerRadioPublic(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                            std::string description)
{
    return AddController(coc, kKindRadioPublic, n, s, v, name, description);
}
bool CESClient::AddNewControllerRadioIndividual(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                                std::string description)
{
    return AddController(coc, kKindRadioIndividual, n, s, v, name, description);
}
bool CESClient::AddNewControllerSingleAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                              std::string description)
{
    return AddController(coc, kKindSingleAbonent, n, s, v, name, description);
}
bool CESClient::AddNewControllerPhone(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                      std::string description)
{
    return AddController(coc, kKindPhone, n, s, v, name, description);
}
bool CESClient::AddNewControllerMultiAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                             std::string description)
{
    return AddController(coc, kKindMultiAbonent, n, s, v, name, description);
}
bool CESClient::AddNewControllerByProductType(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                              std::string description)
{
    // Here a negative v is refused, because the cast to unsigned in AddController would turn -1
    // into 4294967295. The kinds above let it through.
    if (v < 0)
        return false;
    return AddController(coc, kKindByProductType, n, s, v, name, description);
}

bool CESClient::AddNewControllerByProductTypeEx(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                                std::string description, _CTRL_PROPERTY_UTF8* property)
{
    // All checks are made here because this path goes past AddController, which has no place for a
    // tail.
    if (v < 0 || !property || (coc & kUnitTypeMask) != kUnitTypeCOC)
        return false;
    _OBJECTADDED_UTF8 rec;
    if (!mirel::editor::MakeAddRecord(rec, Selected(), kTypeController, kKindWithProperty, n, coc, s,
                                      static_cast<uint32_t>(v), name, description))
        return false;
    // The whole property structure follows the add record in one message. The record's own fields
    // come from the arguments, not from the property.
    return SendAdd(kAdd, rec, property, sizeof *property);
}

bool CESClient::AddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, std::string name,
                                        std::string description)
{
    if ((coc & kUnitTypeMask) != kUnitTypeCOC)
        return false;
    // v is unsigned already, so no sign test is needed. The kind is the one used for product
    // types, but the command is 40.
    return AddTyped(kTypeController, kKindByProductType, n, coc, s, v, name, description, kAddByOther);
}

bool CESClient::AddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property)
{
    if (!property || (coc & kUnitTypeMask) != kUnitTypeCOC)
        return false;
    // Name and description are the first two text fields of the property, and the number and
    // sub-kind come from fixed offsets in it. The add record thus agrees with the property sent
    // behind it; only the COC and v are the caller's.
    const std::string name = ReadTextField(property->bytes);
    const std::string description = ReadTextField(property->bytes + kTextFieldSize);
    _OBJECTADDED_UTF8 rec;
    if (!mirel::editor::MakeAddRecord(rec, Selected(), kTypeController, kKindWithProperty,
                                      U32In(property, kCtrlNumberOffset), coc, U32In(property, kCtrlSubKindOffset),
                                      v, name, description))
        return false;
    return SendAdd(kAdd, rec, property, sizeof *property);
}

// Both COC adds start with the same record drawn from the property bytes. They part afterwards:
// one sends a padded block of fixed size, the other sends the texts as well.
bool CESClient::SendCocAdd(unsigned command, _COC_PROPERTY_UTF8* property)
{
    if (!property)
        return false;
    const std::string name = ReadTextField(property->property);
    const std::string description = ReadTextField(property->property + kTextFieldSize);
    _OBJECTADDED_UTF8 rec;
    // The unit id and the parent id are stored as identificators and must pass through
    // UnitNumberField; the sub-kind and the value are taken as they stand.
    if (!mirel::editor::MakeAddRecord(rec, Selected(), kTypeCOC, kKindCOC,
                                      UnitNumberField(U32In(property->property, kCocUnitIdOffset)),
                                      UnitNumberField(U32In(property->property, kCocParentIdOffset)),
                                      U32In(property->property, kCocSubKindOffset),
                                      U32In(property->property, kCocValueOffset), name, description))
        return false;
    if (command == kAddCoc) {
        // The padding is the difference of the two constants, 4168 - 4100 = 68 bytes, so the block
        // keeps its full size if the property part changes.
        static const uint8_t kZeros[kCocBlock - kCocPropertyBytes] = {};
        const void* parts[] = {&rec, property->property, kZeros};
        const uint64_t sizes[] = {sizeof rec, kCocPropertyBytes, sizeof kZeros};
        return SendParts(kGroupConfig, command, parts, sizes, 3);
    }
    // With options: the property bytes, the byte counts of both texts, then
    // the texts as bodies outside the length, all under one upload.
    if (!UploadSession())
        return false;
    // The counts travel as 32-bit numbers. A longer text is refused here, before the casts below
    // could cut its size down to a wrong count.
    if (property->text1.size() > UINT32_MAX || property->text2.size() > UINT32_MAX)
        return false;
    const uint32_t counts[2] = {static_cast<uint32_t>(property->text1.size()),
                                static_cast<uint32_t>(property->text2.size())};
    const void* parts[] = {&rec, property->property, counts};
    const uint64_t sizes[] = {sizeof rec, kCocPropertyBytes, sizeof counts};
    // The buffer holds the record, the property bytes and the counts only. BuildMessage sends
    // nothing: the session writes the buffer together with both texts in the final call.
    CMIRELBuffer buffer;
    if (!m_core.BuildMessage(kGroupConfig, command, parts, sizes, 3, 0, buffer))
        return false;
    return m_session->SendCOCPropertyAndOptionsProc(&buffer, property->text1, property->text2);
}

bool CESClient::AddNewCOCToSelectConfig(_COC_PROPERTY_UTF8* property)
{
    return SendCocAdd(kAddCoc, property);
}

bool CESClient::AddNewCOCAndOptions(_COC_PROPERTY_UTF8* property)
{
    return SendCocAdd(kAddCocWithOptions, property);
}

// The common path of the single deletes. The record names the object by type, number, parent and
// name within the selected configuration; if it cannot be made, nothing is sent.
bool CESClient::SendDelete(unsigned command, uint32_t t, uint32_t number, uint32_t parent, const std::string& name)
{
    _OBJECTDELETED_UTF8 rec;
    if (!mirel::editor::MakeDeleteRecord(rec, Selected(), t, number, parent, name))
        return false;
    const void* parts[] = {&rec};
    const uint64_t sizes[] = {sizeof rec};
    return SendParts(kGroupConfig, command, parts, sizes, 1);
}

bool CESClient::DeleteObjectToSelectConfig(uint32_t t, uint32_t a, uint32_t b, std::string name)
{
    // As with the adds, the arguments change places: b is the object's number and a its parent.
    return SendDelete(kDelete, t, b, a, name);
}
// These five pass 0 as the parent, for COCs too, although AddNewCOC accepts one.
bool CESClient::DeleteServer(uint32_t n, std::string name) { return SendDelete(kDelete, kTypeServer, n, 0, name); }
bool CESClient::DeleteWS(uint32_t n, std::string name) { return SendDelete(kDelete, kTypeWS, n, 0, name); }
bool CESClient::DeleteCOC(uint32_t n, std::string name) { return SendDelete(kDelete, kTypeCOC, n, 0, name); }
bool CESClient::DeleteATM(uint32_t n, std::string name) { return SendDelete(kDelete, kTypeATM, n, 0, name); }
bool CESClient::DeleteDG(uint32_t n, std::string name) { return SendDelete(kDelete, kTypeDG, n, 0, name); }
bool CESClient::DeleteController(uint32_t coc, uint32_t n, std::string name)
{
    // A controller is found under its COC, so coc goes in as the parent.
    return SendDelete(kDelete, kTypeController, n, coc, name);
}
// A delete record has no field for the kind, so this method and the four below send the same
// message as DeleteController.
bool CESClient::DeleteControllerRadioPublic(uint32_t coc, uint32_t n, std::string name)
{
    return DeleteController(coc, n, name);
}
bool CESClient::DeleteControllerRadioIndividual(uint32_t coc, uint32_t n, std::string name)
{
    return DeleteController(coc, n, name);
}
bool CESClient::DeleteControllerSingleAbonent(uint32_t coc, uint32_t n, std::string name)
{
    return DeleteController(coc, n, name);
}
bool CESClient::DeleteControllerPhone(uint32_t coc, uint32_t n, std::string name)
{
    return DeleteController(coc, n, name);
}
bool CESClient::DeleteControllerMultiAbonent(uint32_t coc, uint32_t n, std::string name)
{
    return DeleteController(coc, n, name);
}

bool CESClient::AddNewSubConfigToObjectAsDefault(uint32_t kind, uint32_t number, std::string name, uint32_t command,
                                                 uint32_t target)
{
    // Zero marks a missing kind or number and is refused, so no sub-configuration can be numbered
    // 0.
    if (kind == 0 || number == 0)
        return false;
    // target takes the parent's place in the record, and the description is left empty.
    return AddTyped(kTypeSubWS, kind, number, target, 0, 0, name, std::string(), command);
}

bool CESClient::SaveAsSubWS(uint32_t number, std::string name)
{
    // Save, load and delete act without a target and pass 0. They differ only in the command,
    // since all four methods use the workstation kind.
    return AddNewSubConfigToObjectAsDefault(kKindWS, number, name, kSaveAsSubWS, 0);
}
bool CESClient::LoadSubWS(uint32_t number, std::string name)
{
    return AddNewSubConfigToObjectAsDefault(kKindWS, number, name, kLoadSubWS, 0);
}
bool CESClient::DeleteSubWS(uint32_t number, std::string name)
{
    return AddNewSubConfigToObjectAsDefault(kKindWS, number, name, kDeleteSubWS, 0);
}
bool CESClient::CopySubWSToOtherWS(uint32_t number, std::string name, uint32_t target)
{
    // The one operation with a target: the workstation that receives the copy is sent as the
    // parent.
    return AddNewSubConfigToObjectAsDefault(kKindWS, number, name, kCopySubWS, target);
}

// --- the selected configuration ---------------------------------------------

bool CESClient::SetSelectedConfigAsCurrent() { return SendFixed(EditorRequest::SetSelectedConfigAsCurrent, nullptr); }
// A null record means that the request consists of its command alone, as in the neighbouring
// one-line requests.
bool CESClient::GetOpenedObjectsStates() { return SendFixed(EditorRequest::GetOpenedObjectsStates, nullptr); }
// requestId goes along beside the message's record, which is absent here. When a mode answer
// arrives, OnNameSpaceSlot hands the header's param to the ptcMode callback.
bool CESClient::SetPTCEditMode(uint64_t requestId) { return SendFixed(EditorRequest::SetPTCEditMode, nullptr, requestId); }
bool CESClient::SetPTCViewMode(uint64_t requestId) { return SendFixed(EditorRequest::SetPTCViewMode, nullptr, requestId); }
// Unlike ReleaseObject, this request names no configuration.
bool CESClient::CloseOpenedObject() { return SendFixed(EditorRequest::CloseOpenedObject, nullptr); }

bool CESClient::DeleteAllObjectToSelCfg(_ALLOBJECTDELETED* rec)
{
    if (!rec)
        return false;
    return SendFixed(EditorRequest::DeleteAllObjectToSelCfg, rec);
}

bool CESClient::DeleteObjectsToSelCfgByList(_ALLOBJECTDELETED* rec, uint32_t* ids, uint32_t n)
{
    // A null list is accepted only together with a count of 0.
    if (!rec || (n > 0 && !ids))
        return false;
    // The layout is the record, a four-byte count, then the ids. Three ids add 4 + 12 bytes to the
    // record; with none, the third part is left out and the count of 0 is still sent.
    const void* parts[] = {rec, &n, ids};
    // The product is made in 64 bits, so a large n cannot wrap: 0x40000000 ids give 0x100000000
    // bytes, not 0, and the length check sees the true size.
    const uint64_t sizes[] = {sizeof *rec, sizeof n, uint64_t{n} * sizeof(uint32_t)};
    return SendParts(kGroupConfig, kDeleteByList, parts, sizes, n > 0 ? 3 : 2);
}

// --- configuration-set services --------------------------------------------

bool CESClient::GetAddressList(_NavigIdGUID* id, uint32_t which)
{
    if (!id)
        return false;
    // 30 asks for the log addresses; every other value asks for the notification addresses.
    return SendFixed(which == 30 ? EditorRequest::GetLogAddress : EditorRequest::GetNotificationAddress, id);
}

bool CESClient::SendAddressList(_NavigIdGUID* id, unsigned char* list, uint32_t n, uint32_t which)
{
    // The list may be empty, with n equal to 0, but its pointer must still be set.
    if (!id || !list)
        return false;
    // A terminating zero byte is sent after the list, so n must not count one. A list of 20 bytes
    // makes a payload of 28 + 20 + 1 = 49 bytes.
    static const uint8_t kNul = 0;
    const void* parts[] = {id, list, &kNul};
    const uint64_t sizes[] = {kNavigIdSize, n, 1};
    // Only 31 selects the log list. Any other value is sent as command 33, so which never reaches
    // the wire unchecked.
    return SendParts(kGroupConfig, which == 31 ? 31 : 33, parts, sizes, 3);
}

bool CESClient::GetParamsCfgSet(_NavigIdGUID* id)
{
    // The test of id comes first, so a null one gives false without a send.
    return id && SendFixed(EditorRequest::GetParamsCfgSet, id);
}

bool CESClient::SendParamsCfgSet(_NavigIdGUID* id, _CFGSET_PARAMS* params)
{
    if (!id || !params)
        return false;
    const void* parts[] = {id, params};
    // The sizes are those of the protocol, not of the C++ types: 28 bytes of id and 24 of
    // parameters, 52 in all.
    const uint64_t sizes[] = {kNavigIdSize, kParamsSize};
    return SendParts(kGroupConfig, kSendParams, parts, sizes, 2);
}

bool CESClient::GetCfgDevicesList(_NavigIdGUID* id)
{
    return id && SendFixed(EditorRequest::GetCfgDevicesList, id);
}

bool CESClient::GetAbonents(uint32_t selector, uint64_t requestId)
{
    // The template fills in the selected configuration; only the selector is left to set.
    AbonentsRequest rec = mirel::editor::RecordOfSelected<AbonentsRequest>(Selected());
    rec.selector = selector;
    const void* parts[] = {&rec};
    const uint64_t sizes[] = {sizeof rec};
    // requestId is passed beside the record. For answer 39 the header's param is handed to the
    // getAbonents callback, along with the selector the answer carries.
    return SendParts(kGroupConfig, kAbonents, parts, sizes, 1, requestId);
}
