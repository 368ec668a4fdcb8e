// The requests of the object protocol and its families: every method hands
// its arguments to its row and runs it through the one builder; the sizes
// are computed there in 64 bits and refused above the i32 length before
// anything is sent.
#include "esclient.h"

using mirel::families::Body;
using mirel::families::Op;
using mirel::families::Refusal;
using mirel::families::Request;
using mirel::families::RequestArgs;

// The rows size these records by the numbers the families' records name.
static_assert(sizeof(ObjectAddress) == mirel::families::kAddressSize, "object address");
static_assert(sizeof(ObjectOpenRequest) == mirel::families::kOpenRequestSize, "open request");
static_assert(kCocPropertyBytes == mirel::families::kCocPropertyBytes, "COC property bytes");
static_assert(sizeof(_COC_PROPERTY_TX_UTF8) == mirel::families::kCocPropertyWire, "COC property as sent");

namespace {
constexpr uint8_t kSendFileCommand = 12;  // the file goes after the request, through the session's file send

// The COC saves of the caller's record: its property bytes, then its two
// texts as bodies. A null record leaves the data out, which the row refuses.
RequestArgs CocProperty(const _GUID& g, const _COC_PROPERTY_UTF8* p)
{
    RequestArgs a(g);
    if (p)
        a.Bytes(p->property, kCocPropertyBytes).Texts(p->text1, p->text2);
    return a;
}
}  // namespace

bool CESClient::SendRow(Op op, const RequestArgs& a)
{
    const mirel::families::RequestRow& row = mirel::families::RowOf(op);
    if (row.body == Body::None)
        return true;
    if (!m_session)
        return false;
    if (row.body == Body::CocSave) {
        // The texts follow the message as bodies, so the peer must be
        // listening; a refusal says why in the last message.
        if (!a.data || !UploadSession())
            return false;
    } else if (!IsConnected()) {
        return false;
    }
    const mirel::editor::SelectedConfig sel = Selected();
    mirel::families::FrameContext ctx;
    ctx.projectId = sel.projectId;
    ctx.setId = sel.setId;
    ctx.configGuid = sel.guid;
    ctx.openObjId = Current().openEcho.objId;
    Request q;
    if (mirel::families::BuildRequest(row, ctx, a, &q) != Refusal::None)
        return false;
    char* bytes = reinterpret_cast<char*>(q.message.data());
    const int size = static_cast<int>(q.message.size());
    if (row.body == Body::CocSave) {
        CMIRELBuffer buffer;
        if (!buffer.setsize(static_cast<uint32_t>(q.message.size())) || !buffer.push(bytes, size))
            return false;
        return m_session->SendCOCPropertyAndOptionsProc(&buffer, std::string(a.text), std::string(a.text2));
    }
    if (row.body == Body::File && row.command == kSendFileCommand)
        return SendFile(bytes, size);
    return SendCommand(bytes, size);
}

// --- the object protocol's general forms ------------------------------------

bool CESClient::OpenObject(uint32_t objType, uint32_t objId, uint32_t mode, uint32_t extra)
{
    return SendRow(Op::OpenObject, RequestArgs::Opening(objId, mode, extra).Type(objType));
}
bool CESClient::GetObjectProperty(uint32_t objType, _GUID g, uint32_t part, uint32_t value, uint32_t last)
{
    return SendRow(Op::GetObjectProperty, RequestArgs(g).Type(objType).Part(part).Value(value).Last(last));
}
bool CESClient::SaveObjectProperty(uint32_t objType, _GUID g, uint32_t part, char* data, uint32_t value,
                                   uint32_t dataLength)
{
    return SendRow(Op::SaveObjectProperty,
                   RequestArgs(g).Type(objType).Part(part).Value(value).Bytes(data, dataLength));
}
bool CESClient::ObjectCommiteChanges(_GUID g, uint32_t objType, uint32_t step)
{
    return SendRow(Op::ObjectCommiteChanges, RequestArgs(g).Type(objType).Part(step));
}
bool CESClient::GetObjectFile(uint32_t objType, _GUID g, uint32_t part, const char* extension)
{
    return SendRow(Op::GetObjectFile, RequestArgs(g).Type(objType).Part(part).Extension(extension));
}
bool CESClient::SendObjectFile(uint32_t objType, _GUID g, uint32_t part, const char* extension)
{
    return SendRow(Op::SendObjectFile, RequestArgs(g).Type(objType).Part(part).Extension(extension));
}

// --- server ------------------------------------------------------------------

bool CESClient::ServerOpenToView(uint32_t n) { return SendRow(Op::ServerOpenToView, RequestArgs::Opening(n)); }
bool CESClient::ServerOpenToEdit(uint32_t n) { return SendRow(Op::ServerOpenToEdit, RequestArgs::Opening(n)); }
bool CESClient::ServerGetProperty(_GUID g) { return SendRow(Op::ServerGetProperty, RequestArgs(g)); }
bool CESClient::ServerSaveProperty(_GUID g, _CONTROL_PROPERTY_UTF8* r)
{
    return SendRow(Op::ServerSaveProperty, RequestArgs(g).Records(r));
}
bool CESClient::ServerCommiteChanges(_GUID g) { return SendRow(Op::ServerCommiteChanges, RequestArgs(g)); }
bool CESClient::OpenServer(uint32_t n, uint32_t mode) { return SendRow(Op::OpenServer, RequestArgs::Opening(n, mode)); }
bool CESClient::GetServerProperty(_GUID g, uint32_t part, uint32_t value, uint32_t last)
{
    return SendRow(Op::GetServerProperty, RequestArgs(g).Part(part).Value(value).Last(last));
}

// --- COC ---------------------------------------------------------------------

bool CESClient::COCOpenToView(uint32_t n) { return SendRow(Op::COCOpenToView, RequestArgs::Opening(n)); }
bool CESClient::COCOpenToEdit(uint32_t n) { return SendRow(Op::COCOpenToEdit, RequestArgs::Opening(n)); }
bool CESClient::COCGetProperty(_GUID g) { return SendRow(Op::COCGetProperty, RequestArgs(g)); }
bool CESClient::COCGetLegalCtrlTypes(_GUID g, uint32_t selector)
{
    return SendRow(Op::COCGetLegalCtrlTypes, RequestArgs(g).Value(selector));
}
bool CESClient::COCSaveProperty(_GUID g, _COC_PROPERTY_UTF8* p)
{
    return SendRow(Op::COCSaveProperty, CocProperty(g, p));
}
bool CESClient::COCSavePropertyAndOptions(_GUID g, _COC_PROPERTY_UTF8* p, std::string body1, std::string body2)
{
    return SendRow(Op::COCSavePropertyAndUnitsOptions,
                   RequestArgs(g).Bytes(p ? p->property : nullptr, kCocPropertyBytes).Texts(body1, body2));
}
bool CESClient::COCCommiteChanges(_GUID g) { return SendRow(Op::COCCommiteChanges, RequestArgs(g)); }
bool CESClient::OpenCOC(uint32_t n, uint32_t mode) { return SendRow(Op::OpenCOC, RequestArgs::Opening(n, mode)); }
bool CESClient::GetCOCProperty(_GUID g, uint32_t part, uint32_t value, uint32_t last)
{
    return SendRow(Op::GetCOCProperty, RequestArgs(g).Part(part).Value(value).Last(last));
}
bool CESClient::COCSavePropertyAndOptions(_GUID g, _COC_PROPERTY_UTF8* p)
{
    return SendRow(Op::COCSavePropertyAndOptions, CocProperty(g, p));
}

// --- workstation -------------------------------------------------------------

bool CESClient::WSOpenToView(uint32_t n) { return SendRow(Op::WSOpenToView, RequestArgs::Opening(n)); }
bool CESClient::WSOpenToEdit(uint32_t n) { return SendRow(Op::WSOpenToEdit, RequestArgs::Opening(n)); }
bool CESClient::WSCommiteChanges(_GUID g) { return SendRow(Op::WSCommiteChanges, RequestArgs(g)); }
bool CESClient::WSGetInCon(_GUID g) { return SendRow(Op::WSGetInCon, RequestArgs(g)); }
bool CESClient::WSGetOutCon(_GUID g) { return SendRow(Op::WSGetOutCon, RequestArgs(g)); }
bool CESClient::WSGetGroupCon(_GUID g) { return SendRow(Op::WSGetGroupCon, RequestArgs(g)); }
bool CESClient::WSGetPhoneControllers(_GUID g) { return SendRow(Op::WSGetPhoneControllers, RequestArgs(g)); }
bool CESClient::WSGetPhoneAbonents(_GUID g) { return SendRow(Op::WSGetPhoneAbonents, RequestArgs(g)); }
bool CESClient::WSGetRadio(_GUID g) { return SendRow(Op::WSGetRadio, RequestArgs(g)); }
bool CESClient::WSGetIndirect(_GUID g) { return SendRow(Op::WSGetIndirect, RequestArgs(g)); }
bool CESClient::WSGetInterfase(_GUID g) { return SendRow(Op::WSGetInterfase, RequestArgs(g)); }
bool CESClient::WSGetSound(_GUID g) { return SendRow(Op::WSGetSound, RequestArgs(g)); }
bool CESClient::WSGetDef(_GUID g) { return SendRow(Op::WSGetDef, RequestArgs(g)); }
bool CESClient::WSGetDefExNew(_GUID g) { return SendRow(Op::WSGetDefExNew, RequestArgs(g)); }
bool CESClient::WSGetStateArrange(_GUID g) { return SendRow(Op::WSGetStateArrange, RequestArgs(g)); }
bool CESClient::WSGetStateArrangeRadioTX(_GUID g) { return SendRow(Op::WSGetStateArrangeRadioTX, RequestArgs(g)); }
bool CESClient::WSGetStateArrangeRadioListen(_GUID g)
{
    return SendRow(Op::WSGetStateArrangeRadioListen, RequestArgs(g));
}
bool CESClient::WSGetConPagePaneStat(_GUID g) { return SendRow(Op::WSGetConPagePaneStat, RequestArgs(g)); }
bool CESClient::WSGetConButtonPaneStat(_GUID g) { return SendRow(Op::WSGetConButtonPaneStat, RequestArgs(g)); }
bool CESClient::WSGetPhonePagePaneStat(_GUID g) { return SendRow(Op::WSGetPhonePagePaneStat, RequestArgs(g)); }
bool CESClient::WSGetArrangePhoneLines(_GUID g) { return SendRow(Op::WSGetArrangePhoneLines, RequestArgs(g)); }
bool CESClient::WSGetStatePhoneLines(_GUID g) { return SendRow(Op::WSGetStatePhoneLines, RequestArgs(g)); }
bool CESClient::WSGetRadioListenPaneStat(_GUID g) { return SendRow(Op::WSGetRadioListenPaneStat, RequestArgs(g)); }
bool CESClient::WSGetRadioTXPaneStat(_GUID g) { return SendRow(Op::WSGetRadioTXPaneStat, RequestArgs(g)); }
bool CESClient::WSGetSubWSList(_GUID g) { return SendRow(Op::WSGetSubWSList, RequestArgs(g)); }
bool CESClient::WSGetSoundMessages(_GUID g) { return SendRow(Op::WSGetSoundMessages, RequestArgs(g)); }
bool CESClient::WSGetOneSoundMessages(_GUID g, uint32_t kind, uint32_t index)
{
    return SendRow(Op::WSGetOneSoundMessages, RequestArgs(g).Value(kind).Last(index));
}
bool CESClient::WSSaveDef(_GUID g, _WS_DEFEX_UTF8* r) { return SendRow(Op::WSSaveDef, RequestArgs(g).Records(r)); }
bool CESClient::WSSaveDefExNew(_GUID g, _WS_NDEFEX_UTF8* r)
{
    return SendRow(Op::WSSaveDefExNew, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveStateArrange(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return SendRow(Op::WSSaveStateArrange, RequestArgs(g).Records(r, n));
}
bool CESClient::WSSaveStateArrangeRadioTX(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return SendRow(Op::WSSaveStateArrangeRadioTX, RequestArgs(g).Records(r, n));
}
bool CESClient::WSSaveStateArrangeRadioListen(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return SendRow(Op::WSSaveStateArrangeRadioListen, RequestArgs(g).Records(r, n));
}
bool CESClient::WSSaveConPagePaneStat(_GUID g, CS_CONPAGEPANESTATE_UTF8* r)
{
    return SendRow(Op::WSSaveConPagePaneStat, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveConButtonPaneStat(_GUID g, CONBUTTONPANESTATE* r)
{
    return SendRow(Op::WSSaveConButtonPaneStat, RequestArgs(g).Records(r));
}
bool CESClient::WSSavePhonePagePaneStat(_GUID g, CS_PHONEPAGEPANESTATE_UTF8* r)
{
    return SendRow(Op::WSSavePhonePagePaneStat, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveArrangePhoneLines(_GUID g, _WS_STATE_ARRANGE_PHONE_CON_UTF8* r, uint32_t n)
{
    return SendRow(Op::WSSaveArrangePhoneLines, RequestArgs(g).Records(r, n));
}
bool CESClient::WSSaveStatePhoneLines(_GUID g, _WS_PROPERTY_PHONE_LINES* r)
{
    return SendRow(Op::WSSaveStatePhoneLines, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveRadioListenPaneStat(_GUID g, RADIOLISTENPANESTATE* r)
{
    return SendRow(Op::WSSaveRadioListenPaneStat, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveRadioTXPaneStat(_GUID g, RADIOTXPANESTATE* r)
{
    return SendRow(Op::WSSaveRadioTXPaneStat, RequestArgs(g).Records(r));
}
bool CESClient::WSSaveAccessiblePhoneControllers(_GUID g, unsigned* ids, uint32_t n)
{
    return SendRow(Op::WSSaveAccessiblePhoneControllers, RequestArgs(g).Records(ids, n));
}
bool CESClient::WSSaveSound(_GUID g, char* data, uint32_t len)
{
    return SendRow(Op::WSSaveSound, RequestArgs(g).Bytes(data, len));
}
bool CESClient::WSSaveSound2(_GUID g, _WS_SOUNDVOLUMESSTATE* v, _WS_SOUNDMESSAGESSTATE_UTF8* m)
{
    return SendRow(Op::WSSaveSound2, RequestArgs(g).Records(v).SecondRecords(m));
}
bool CESClient::WSSaveSoundMessages(_GUID g, uint32_t count, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return SendRow(Op::WSSaveSoundMessages, RequestArgs(g).Value(count).Bytes(r, size));
}
bool CESClient::WSSaveOneSoundMessage(_GUID g, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return SendRow(Op::WSSaveOneSoundMessage, RequestArgs(g).Bytes(r, size));
}
bool CESClient::WSGetFileFromType(_GUID g, const char* extension)
{
    return SendRow(Op::WSGetFileFromType, RequestArgs(g).Extension(extension));
}
bool CESClient::WSSendFileFromType(_GUID g, const char* extension)
{
    return SendRow(Op::WSSendFileFromType, RequestArgs(g).Extension(extension));
}
bool CESClient::OpenWS(uint32_t n, uint32_t mode) { return SendRow(Op::OpenWS, RequestArgs::Opening(n, mode)); }
bool CESClient::GetWSProperty(_GUID g, uint32_t part) { return SendRow(Op::GetWSProperty, RequestArgs(g).Part(part)); }
bool CESClient::SaveWSProperty(_GUID g, uint32_t part, char* data, uint32_t count, uint32_t size)
{
    return SendRow(Op::SaveWSProperty, RequestArgs(g).Part(part).Bytes(data, size).Value(count));
}

// --- controller --------------------------------------------------------------

bool CESClient::CtrlOpenToView(uint32_t n, uint32_t extra)
{
    return SendRow(Op::CtrlOpenToView, RequestArgs::Opening(n, 0, extra));
}
bool CESClient::CtrlOpenToEdit(uint32_t n, uint32_t extra)
{
    return SendRow(Op::CtrlOpenToEdit, RequestArgs::Opening(n, 0, extra));
}
bool CESClient::CtrlCommiteChanges(_GUID g) { return SendRow(Op::CtrlCommiteChanges, RequestArgs(g)); }
bool CESClient::CtrlGetProperty(_GUID g) { return SendRow(Op::CtrlGetProperty, RequestArgs(g)); }
bool CESClient::CtrlGetTunes(_GUID g) { return SendRow(Op::CtrlGetTunes, RequestArgs(g)); }
bool CESClient::CtrlGetLegalTypes(_GUID g) { return SendRow(Op::CtrlGetLegalTypes, RequestArgs(g)); }
bool CESClient::CtrlGetArrayRadioGroup(_GUID g) { return SendRow(Op::CtrlGetArrayRadioGroup, RequestArgs(g)); }
bool CESClient::CtrlSendInsertToNewRadioGroup(_GUID g, std::string name)
{
    return SendRow(Op::CtrlSendInsertToNewRadioGroup, RequestArgs(g).Text(name));
}
bool CESClient::CtrlSendInsertToRadioGroup(_GUID g, uint32_t group, std::string name)
{
    return SendRow(Op::CtrlSendInsertToRadioGroup, RequestArgs(g).Lead(group).Text(name));
}
bool CESClient::CtrlSendExcludeFromRadioGroup(_GUID g)
{
    return SendRow(Op::CtrlSendExcludeFromRadioGroup, RequestArgs(g));
}
bool CESClient::CtrlSendProperty(_GUID g, _CTRL_PROPERTY_UTF8* r)
{
    return SendRow(Op::CtrlSendProperty, RequestArgs(g).Records(r));
}
bool CESClient::CtrlSendTune(_GUID g, _CTRL_TUNE_UTF8* r)
{
    return SendRow(Op::CtrlSendTune, RequestArgs(g).Records(r));
}
bool CESClient::CtrlGetTelephonya(_GUID g) { return SendRow(Op::CtrlGetTelephonya, RequestArgs(g)); }
bool CESClient::CtrlSendTelephonya(_GUID g, _CTRL_MFC_R2_UTF8* r)
{
    return SendRow(Op::CtrlSendTelephonya, RequestArgs(g).Records(r));
}
bool CESClient::CtrlGetAbonentsNamesList(_GUID g) { return SendRow(Op::CtrlGetAbonentsNamesList, RequestArgs(g)); }
bool CESClient::CtrlGetAllInAbonentsNamesList(_GUID g)
{
    return SendRow(Op::CtrlGetAllInAbonentsNamesList, RequestArgs(g));
}
bool CESClient::CtrlGetAssingInAbonentsList(_GUID g)
{
    return SendRow(Op::CtrlGetAssingInAbonentsList, RequestArgs(g));
}
bool CESClient::CtrlSendAbonentsNamesList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
{
    return SendRow(Op::CtrlSendAbonentsNamesList, RequestArgs(g).Lead(count).Bytes(names, size));
}
bool CESClient::CtrlSendOperatorsTelOrNumberList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
{
    return SendRow(Op::CtrlSendOperatorsTelOrNumberList, RequestArgs(g).Lead(count).Bytes(names, size));
}
bool CESClient::CtrlSendAssingInAbonentsList(_GUID g, uint32_t idCount, unsigned* ids, uint32_t size,
                                             unsigned char* names)
{
    return SendRow(Op::CtrlSendAssingInAbonentsList, RequestArgs(g).Records(ids, idCount).SecondBytes(names, size));
}
bool CESClient::CtrlGetEndPoint(_GUID g) { return SendRow(Op::CtrlGetEndPoint, RequestArgs(g)); }
bool CESClient::CtrlSendEndPoint(_GUID g, _CTRL_ENDPOINT* r)
{
    return SendRow(Op::CtrlSendEndPoint, RequestArgs(g).Records(r));
}
bool CESClient::CtrlGetRadioPropertyesEx(_GUID g) { return SendRow(Op::CtrlGetRadioPropertyesEx, RequestArgs(g)); }
bool CESClient::CtrlSendRadioPropertyesEx(_GUID g, _CTRL_PROPERTYESEX_RADIO* r)
{
    return SendRow(Op::CtrlSendRadioPropertyesEx, RequestArgs(g).Records(r));
}
bool CESClient::GetCtrlProperty(_GUID g, uint32_t part)
{
    return SendRow(Op::GetCtrlProperty, RequestArgs(g).Part(part));
}
bool CESClient::SaveCtrlProperty(_GUID g, uint32_t part, char* data, uint32_t value, uint32_t size)
{
    return SendRow(Op::SaveCtrlProperty, RequestArgs(g).Part(part).Bytes(data, size).Value(value));
}
bool CESClient::SaveCtrlList(_GUID g, uint32_t part, unsigned char* list, uint32_t count, uint32_t size)
{
    return SendRow(Op::SaveCtrlList, RequestArgs(g).Part(part).Bytes(list, size).Lead(count));
}

// --- digital gateway and its folder ------------------------------------------

bool CESClient::DGOpenToView(uint32_t n) { return SendRow(Op::DGOpenToView, RequestArgs::Opening(n)); }
bool CESClient::DGOpenToEdit(uint32_t n) { return SendRow(Op::DGOpenToEdit, RequestArgs::Opening(n)); }
bool CESClient::DGCommiteChanges(_GUID g) { return SendRow(Op::DGCommiteChanges, RequestArgs(g)); }
bool CESClient::FolderDGOpenToView() { return SendRow(Op::FolderDGOpenToView, RequestArgs()); }
bool CESClient::FolderDGOpenToEdit() { return SendRow(Op::FolderDGOpenToEdit, RequestArgs()); }
bool CESClient::DGGetTCPProperty(_GUID g) { return SendRow(Op::DGGetTCPProperty, RequestArgs(g)); }
bool CESClient::DGSendTCPProperty(_GUID g, _DG_PROPERTY_UTF8* p)
{
    return SendRow(Op::DGSendTCPProperty, RequestArgs(g).Records(p));
}
bool CESClient::DGGetTCPRemoteSystems(_GUID g) { return SendRow(Op::DGGetTCPRemoteSystems, RequestArgs(g)); }
bool CESClient::DGGetTCPRemoteSystemsRef(_GUID g) { return SendRow(Op::DGGetTCPRemoteSystemsRef, RequestArgs(g)); }
bool CESClient::DGGetTCPLocalInterfaces(_GUID g) { return SendRow(Op::DGGetTCPLocalInterfaces, RequestArgs(g)); }
bool CESClient::DGGetQSIGProperty(_GUID g) { return SendRow(Op::DGGetQSIGProperty, RequestArgs(g)); }
bool CESClient::DGSendQSIGProperty(_GUID g, _DG_PROPERTY_UTF8* p)
{
    return SendRow(Op::DGSendQSIGProperty, RequestArgs(g).Records(p));
}
bool CESClient::DGGetQSIGAbonentsNumbers(_GUID g) { return SendRow(Op::DGGetQSIGAbonentsNumbers, RequestArgs(g)); }
bool CESClient::DGGetQSIGConfig(_GUID g) { return SendRow(Op::DGGetQSIGConfig, RequestArgs(g)); }
bool CESClient::DGSendQSIGConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size)
{
    return SendRow(Op::DGSendQSIGConfig, RequestArgs(g).Records(p).SecondBytes(data, size));
}
bool CESClient::DGGetSIPProperty(_GUID g) { return SendRow(Op::DGGetSIPProperty, RequestArgs(g)); }
bool CESClient::DGSendSIPProperty(_GUID g, _DG_PROPERTY_UTF8* p)
{
    return SendRow(Op::DGSendSIPProperty, RequestArgs(g).Records(p));
}
bool CESClient::DGGetIAX2Property(_GUID g) { return SendRow(Op::DGGetIAX2Property, RequestArgs(g)); }
bool CESClient::DGSendIAX2Property(_GUID g, _DG_PROPERTY_UTF8* p)
{
    return SendRow(Op::DGSendIAX2Property, RequestArgs(g).Records(p));
}
// The request id of these is the caller's own: it is not sent.
bool CESClient::DGGetConfig(_GUID g, unsigned long) { return SendRow(Op::DGGetConfig, RequestArgs(g)); }
bool CESClient::DGGetNumPlan(_GUID g, unsigned long) { return SendRow(Op::DGGetNumPlan, RequestArgs(g)); }
bool CESClient::DGSendConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long)
{
    return SendRow(Op::DGSendConfig, RequestArgs(g).Records(p).SecondBytes(data, size));
}
bool CESClient::DGSendNumPlan(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long)
{
    return SendRow(Op::DGSendNumPlan, RequestArgs(g).Records(p).SecondBytes(data, size));
}
bool CESClient::GetDGProperty(_GUID g, uint32_t part) { return SendRow(Op::GetDGProperty, RequestArgs(g).Part(part)); }
bool CESClient::DGSendProperty(_GUID g, _DG_PROPERTY_UTF8* p, uint32_t part)
{
    return SendRow(Op::DGSendProperty, RequestArgs(g).Records(p).Part(part));
}
bool CESClient::SaveDGProperty(_GUID g, uint32_t part, char* data, uint32_t value, uint32_t size)
{
    return SendRow(Op::SaveDGProperty, RequestArgs(g).Part(part).Bytes(data, size).Value(value));
}

// --- directory folder, phone library, group folder and group -----------------

bool CESClient::FolderDirectoryOpenToView() { return SendRow(Op::FolderDirectoryOpenToView, RequestArgs()); }
bool CESClient::FolderDirectoryOpenToEdit() { return SendRow(Op::FolderDirectoryOpenToEdit, RequestArgs()); }
bool CESClient::FDirGetAllDirectory(_GUID g) { return SendRow(Op::FDirGetAllDirectory, RequestArgs(g)); }
bool CESClient::PhoneLibOpenToView(uint32_t n) { return SendRow(Op::PhoneLibOpenToView, RequestArgs::Opening(n)); }
bool CESClient::PhoneLibOpenToEdit(uint32_t n) { return SendRow(Op::PhoneLibOpenToEdit, RequestArgs::Opening(n)); }
bool CESClient::PhoneLibGetListPhones(_GUID g) { return SendRow(Op::PhoneLibGetListPhones, RequestArgs(g)); }
bool CESClient::PhoneLibGetListPhonesStations(_GUID g)
{
    return SendRow(Op::PhoneLibGetListPhonesStations, RequestArgs(g));
}
bool CESClient::PhoneLibSendProperty(_GUID g, std::string text)
{
    return SendRow(Op::PhoneLibSendProperty, RequestArgs(g).Text(text));
}
bool CESClient::PhoneLibAddOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r)
{
    return SendRow(Op::PhoneLibAddOnePhone, RequestArgs(g).Records(r));
}
bool CESClient::PhoneLibChangeOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r)
{
    return SendRow(Op::PhoneLibChangeOnePhone, RequestArgs(g).Records(r));
}
bool CESClient::PhoneLibDeleteOnePhone(_GUID g, uint32_t id)
{
    return SendRow(Op::PhoneLibDeleteOnePhone, RequestArgs(g).Value(id));
}
bool CESClient::PhoneLibDeletePhones(_GUID g, _DIR_PHONE_ABONENT_UTF8* r, uint32_t n)
{
    return SendRow(Op::PhoneLibDeletePhones, RequestArgs(g).Records(r, n));
}
bool CESClient::PhoneLibCommiteChanges(_GUID g) { return SendRow(Op::PhoneLibCommiteChanges, RequestArgs(g)); }
bool CESClient::FolderGroupOpenToView() { return SendRow(Op::FolderGroupOpenToView, RequestArgs()); }
bool CESClient::FolderGroupOpenToEdit() { return SendRow(Op::FolderGroupOpenToEdit, RequestArgs()); }
bool CESClient::FolderGroupGetAll(_GUID g, unsigned long requestId)
{
    return SendRow(Op::FolderGroupGetAll, RequestArgs(g).RequestId(requestId));
}
bool CESClient::FolderGroupSendAll(_GUID g, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members,
                                   uint32_t m, unsigned long requestId)
{
    return SendRow(Op::FolderGroupSendAll,
                   RequestArgs(g).Records(groups, n).SecondRecords(members, m).RequestId(requestId));
}
bool CESClient::FolderGroupCommiteChanges(_GUID g) { return SendRow(Op::FolderGroupCommiteChanges, RequestArgs(g)); }
bool CESClient::GroupAbonentOpenToView(uint32_t n)
{
    return SendRow(Op::GroupAbonentOpenToView, RequestArgs::Opening(n));
}
bool CESClient::GroupAbonentOpenToEdit(uint32_t n)
{
    return SendRow(Op::GroupAbonentOpenToEdit, RequestArgs::Opening(n));
}
bool CESClient::GroupAbonentGetListMember(_GUID g) { return SendRow(Op::GroupAbonentGetListMember, RequestArgs(g)); }
bool CESClient::GroupAbonentGetArrInCon(_GUID g) { return SendRow(Op::GroupAbonentGetArrInCon, RequestArgs(g)); }
bool CESClient::GroupAbonentGetArrOutCon(_GUID g) { return SendRow(Op::GroupAbonentGetArrOutCon, RequestArgs(g)); }
bool CESClient::GroupAbonentGetArrInDirect(_GUID g) { return SendRow(Op::GroupAbonentGetArrInDirect, RequestArgs(g)); }
bool CESClient::GroupAbonentSendProperty(_GUID g, std::string text)
{
    return SendRow(Op::GroupAbonentSendProperty, RequestArgs(g).Text(text));
}
bool CESClient::GroupAbonentSendArrMember(_GUID g, _GROUP_ITEM_CON_UTF8* r, uint32_t n)
{
    return SendRow(Op::GroupAbonentSendArrMember, RequestArgs(g).Records(r, n));
}
bool CESClient::GroupAbonentCommiteChanges(_GUID g) { return SendRow(Op::GroupAbonentCommiteChanges, RequestArgs(g)); }
bool CESClient::PhoneLibSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last)
{
    return SendRow(Op::PhoneLibSendData, RequestArgs(g).Part(part).Bytes(data, size).Value(value).Last(last));
}
bool CESClient::GetFromGroup(_GUID g, uint32_t part) { return SendRow(Op::GetFromGroup, RequestArgs(g).Part(part)); }
bool CESClient::GroupAbonentSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last)
{
    return SendRow(Op::GroupAbonentSendData, RequestArgs(g).Part(part).Bytes(data, size).Value(value).Last(last));
}

// --- adds and deletes of the directory and group families ------------------

namespace {
constexpr uint32_t kPhoneLibType = 118, kGroupType = 122;
constexpr uint32_t kNoParent = 0xFFF0;
constexpr uint32_t kUnitTypeGroup = 8;
}  // namespace

bool CESClient::AddNewDirectoryToSelectConfig(std::string name)
{
    return AddTyped(kPhoneLibType, 0, 0, kNoParent, 0, 0, name, std::string(), 23);
}

bool CESClient::DeletePhoneLib(std::string name) { return SendDelete(24, kPhoneLibType, 0, kNoParent, name); }

bool CESClient::AddNewGroupToSelectConfig(std::string name, std::string description)
{
    return AddTyped(kGroupType, kUnitTypeGroup, 0, kNoParent, 0, 0, name, description);
}

bool CESClient::DeleteGroup(uint32_t identificator, std::string name)
{
    // The low four bits of the identifier hold the unit type: 0x28 passes, 0x23 is refused before
    // any request.
    if ((identificator & 0xF) != kUnitTypeGroup)
        return false;
    return DeleteObjectToSelectConfig(kGroupType, 0, identificator, name);
}
