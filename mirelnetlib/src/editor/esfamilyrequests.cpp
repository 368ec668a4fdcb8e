// The requests of the object families over the object frame: opens, gets,
// saves and commits with their part codes and record sizes as rows; sizes in
// 64 bits, refused above the i32 length before anything is sent.
#include "esclient.h"

namespace {

// Type codes that go into open, get, save and commit requests. Part numbers count only within one
// type: part 3 is the property save for both the server and COC.
constexpr uint32_t kServer = 115, kCOC = 112, kWS = 121;
constexpr uint32_t kServerProperty = sizeof(_CONTROL_PROPERTY_UTF8);
// Full length of the COC property block when it is padded; SendCocSave fills the space after the
// real property bytes with zeros.
constexpr uint32_t kCocBlock = 4168;

// The workstation's saves: part, bytes per record (0: the caller's size).
struct WSSave {
    uint32_t part;
    uint32_t recordSize;
};
// Three rows share the 1080-byte arrangement record and differ only in part, so the part alone
// tells which arrangement is being saved.
constexpr WSSave kWSConPage{14, sizeof(CS_CONPAGEPANESTATE_UTF8)}, kWSConButton{15, sizeof(CONBUTTONPANESTATE)},
    kWSPhonePage{16, sizeof(CS_PHONEPAGEPANESTATE_UTF8)}, kWSRadioListen{17, sizeof(RADIOLISTENPANESTATE)},
    kWSRadioTX{18, sizeof(RADIOTXPANESTATE)}, kWSStateArrange{12, sizeof(_WS_STATE_ARRANGE_UTF8)},
    kWSRadioTXArrange{19, sizeof(_WS_STATE_ARRANGE_UTF8)}, kWSRadioListenArrange{20, sizeof(_WS_STATE_ARRANGE_UTF8)},
    kWSPhoneLines{21, sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8)}, kWSControllers{5, sizeof(uint32_t)},
    kWSPhoneLinesState{22, sizeof(_WS_PROPERTY_PHONE_LINES)}, kWSDef{11, sizeof(_WS_DEFEX_UTF8)},
    kWSDefExNew{29, sizeof(_WS_NDEFEX_UTF8)};
// Both records travel in one message in WSSaveSound2, 1384 + 18544 = 19928 bytes after the
// address.
constexpr uint32_t kWSSoundVolumes = sizeof(_WS_SOUNDVOLUMESSTATE), kWSSoundMessages = sizeof(_WS_SOUNDMESSAGESSTATE_UTF8);

// Gate for SaveWSProperty: 5, 10 to 22, and 27 to 29 pass. A new save row whose part falls outside
// these values also needs an entry here, or its save returns false without sending.
bool WSSavePart(uint32_t part)
{
    return part == 5 || (part >= 10 && part <= 22) || part == 27 || part == 28 || part == 29;
}

}  // namespace

// --- server ----------------------------------------------------------------

bool CESClient::OpenServer(uint32_t number, uint32_t mode) { return OpenObject(kServer, number, mode, 0); }

bool CESClient::GetServerProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last)
{
    // The test runs first, so a part other than 2 returns false and no request goes out.
    return part == 2 && GetObjectProperty(kServer, objectGuid, part, value, last);
}

bool CESClient::ServerSaveProperty(_GUID objectGuid, _CONTROL_PROPERTY_UTF8* property)
{
    // The null test comes first; the record then goes out as a count of 1 with its fixed 492
    // bytes.
    return property && SaveObjectProperty(kServer, objectGuid, 3, reinterpret_cast<char*>(property), 1,
                                          kServerProperty);
}

bool CESClient::ServerCommiteChanges(_GUID objectGuid) { return ObjectCommiteChanges(objectGuid, kServer, 6); }

// --- COC -------------------------------------------------------------------

bool CESClient::OpenCOC(uint32_t number, uint32_t mode) { return OpenObject(kCOC, number, mode, 0); }

bool CESClient::GetCOCProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last)
{
    return (part == 2 || part == 4) && GetObjectProperty(kCOC, objectGuid, part, value, last);
}

// Common path of the COC saves. The message holds the address, the property bytes, optional zero
// padding and two u32 lengths; the two texts are not in it but are handed to the session beside
// it, in the same order as their lengths.
bool CESClient::SendCocSave(_GUID objectGuid, _COC_PROPERTY_UTF8* property, bool block, const std::string& body1,
                            const std::string& body2)
{
    // Must stay ahead of the first use of m_session. A false from here leaves the session's last
    // message as it was.
    if (!property || !m_session)
        return false;
    // Cleared before the connection test, so a message from an earlier operation is not taken for
    // the outcome of this save.
    m_session->SetLasMsg("");
    // This is the one refusal here that also sets an upload result text; the others in this method
    // just return false.
    if (!IsConnected() || !m_session->IsListening()) {
        m_session->SetUploadResultText(mirel::UploadResult::NotListening);
        return false;
    }
    // The lengths are narrowed to u32 below. Without this test a text of 4294967296 bytes would be
    // announced as 0.
    if (body1.size() > UINT32_MAX || body2.size() > UINT32_MAX)
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), objectGuid, kCOC, 3, 1, 0);
    // Sized so that property and padding together make exactly kCocBlock bytes. kCocPropertyBytes
    // has to stay below 4168, since the difference is the array's length.
    static const uint8_t kZeros[kCocBlock - kCocPropertyBytes] = {};
    const uint32_t counts[2] = {static_cast<uint32_t>(body1.size()), static_cast<uint32_t>(body2.size())};
    const void* parts[] = {&a, property->property, kZeros, counts};
    // Without the block the padding keeps its slot but gets length 0, so the piece count of 4
    // passed to BuildMessage holds in both cases.
    const uint64_t sizes[] = {sizeof a, kCocPropertyBytes, block ? sizeof kZeros : 0u, sizeof counts};
    CMIRELBuffer buffer;
    if (!m_core.BuildMessage(1, 7, parts, sizes, 4, 0, buffer))
        return false;
    return m_session->SendCOCPropertyAndOptionsProc(&buffer, body1, body2);
}

bool CESClient::COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property)
{
    // Takes both texts from the property itself and sends no padding. The null test has to stand
    // left of the call, because the arguments already dereference property.
    return property && SendCocSave(objectGuid, property, false, property->text1, property->text2);
}

bool CESClient::COCSaveProperty(_GUID objectGuid, _COC_PROPERTY_UTF8* property)
{
    // Two arguments select the overload that reads the texts from the property, so both names send
    // the same message.
    return COCSavePropertyAndOptions(objectGuid, property);
}

// Here the texts come from the caller, property->text1 and text2 are not read, and the property is
// padded to the full block.
bool CESClient::COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property, std::string options1,
                                          std::string options2)
{
    return property && SendCocSave(objectGuid, property, true, options1, options2);
}

// The commit part differs by family, 7 here and 6 for the server. ObjectCommiteChanges takes the
// guid before the type, the reverse of the get and save calls.
bool CESClient::COCCommiteChanges(_GUID objectGuid) { return ObjectCommiteChanges(objectGuid, kCOC, 7); }

// --- workstation -----------------------------------------------------------

bool CESClient::OpenWS(uint32_t number, uint32_t mode) { return OpenObject(kWS, number, mode, 0); }

// Unlike the server and COC gets, the part is passed on without a check, with value and last both
// 0.
bool CESClient::GetWSProperty(_GUID objectGuid, uint32_t part) { return GetObjectProperty(kWS, objectGuid, part, 0, 0); }

bool CESClient::WSGetOneSoundMessages(_GUID objectGuid, uint32_t kind, uint32_t index)
{
    constexpr uint32_t kKinds = 2, kLastIndex = 18;
    // Kind is 0 or 1 and index 0 to 18, both ends included: kind 1 with index 18 is sent, index 19
    // is refused. They travel as the value and last fields of the part 28 request.
    return kind < kKinds && index <= kLastIndex && GetObjectProperty(kWS, objectGuid, 28, kind, index);
}

// The count goes into the address and size is the byte length of the data; the two are not
// compared, so the caller must keep them in step. Null data is accepted only with size 0, and then
// the address goes out alone, which is how an empty list is saved.
bool CESClient::SaveWSProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t count, uint32_t size)
{
    if (!WSSavePart(part) || (!data && size > 0))
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), objectGuid, kWS, part, count, 0);
    const void* parts[] = {&a, data};
    const uint64_t sizes[] = {sizeof a, size};
    return SendParts(1, 7, parts, sizes, size > 0 ? 2 : 1);
}

namespace {
// n records of a row in 64 bits; refused (false) above the u32 size field.
bool RecordsSize(uint32_t n, uint32_t recordSize, uint32_t& size)
{
    // One factor is widened before multiplying. In 32 bits, 4000000 records of 1080 bytes would
    // wrap from 4320000000 to 25032704 and pass the test below.
    const uint64_t total = uint64_t{n} * recordSize;
    // The limit is the signed 32-bit maximum: with 1080-byte records, 1988410 fit and one more is
    // refused. On refusal size is not written.
    if (total > INT32_MAX)
        return false;
    size = static_cast<uint32_t>(total);
    return true;
}
}  // namespace

// Defines a save of a single record. The null test is needed before the call; the row supplies
// both part and length, and the count is 1.
#define WS_SAVE_ONE(method, type, row)                                                                   \
    bool CESClient::method(_GUID g, type* r)                                                             \
    {                                                                                                    \
        return r && SaveWSProperty(g, row.part, reinterpret_cast<char*>(r), 1, row.recordSize);          \
    }
// Defines a save of n records. The pointer needs no test of its own: SaveWSProperty refuses null
// when the size is above 0, and with n of 0 it sends an empty list.
#define WS_SAVE_MANY(method, type, row)                                                                  \
    bool CESClient::method(_GUID g, type* r, uint32_t n)                                                 \
    {                                                                                                    \
        uint32_t size = 0;                                                                               \
        return RecordsSize(n, row.recordSize, size) && SaveWSProperty(g, row.part, reinterpret_cast<char*>(r), n, size); \
    }

// The record type and the row on each line must belong together. The macros cast the pointer to
// char*, so the compiler won't notice a row whose size belongs to another record.
WS_SAVE_ONE(WSSaveConPagePaneStat, CS_CONPAGEPANESTATE_UTF8, kWSConPage)
WS_SAVE_ONE(WSSaveConButtonPaneStat, CONBUTTONPANESTATE, kWSConButton)
WS_SAVE_ONE(WSSavePhonePagePaneStat, CS_PHONEPAGEPANESTATE_UTF8, kWSPhonePage)
WS_SAVE_ONE(WSSaveRadioListenPaneStat, RADIOLISTENPANESTATE, kWSRadioListen)
WS_SAVE_ONE(WSSaveRadioTXPaneStat, RADIOTXPANESTATE, kWSRadioTX)
WS_SAVE_ONE(WSSaveStatePhoneLines, _WS_PROPERTY_PHONE_LINES, kWSPhoneLinesState)
WS_SAVE_ONE(WSSaveDef, _WS_DEFEX_UTF8, kWSDef)
WS_SAVE_ONE(WSSaveDefExNew, _WS_NDEFEX_UTF8, kWSDefExNew)
WS_SAVE_MANY(WSSaveStateArrange, _WS_STATE_ARRANGE_UTF8, kWSStateArrange)
WS_SAVE_MANY(WSSaveStateArrangeRadioTX, _WS_STATE_ARRANGE_UTF8, kWSRadioTXArrange)
WS_SAVE_MANY(WSSaveStateArrangeRadioListen, _WS_STATE_ARRANGE_UTF8, kWSRadioListenArrange)
WS_SAVE_MANY(WSSaveArrangePhoneLines, _WS_STATE_ARRANGE_PHONE_CON_UTF8, kWSPhoneLines)
WS_SAVE_MANY(WSSaveAccessiblePhoneControllers, unsigned, kWSControllers)

#undef WS_SAVE_ONE
#undef WS_SAVE_MANY

bool CESClient::WSSaveSound(_GUID g, char* data, uint32_t len) { return SaveWSProperty(g, 10, data, 1, len); }

// Saves to part 10 like WSSaveSound, but from two separate records, volumes first. It builds the
// pieces itself because SaveWSProperty takes a single contiguous buffer.
bool CESClient::WSSaveSound2(_GUID g, _WS_SOUNDVOLUMESSTATE* volumes, _WS_SOUNDMESSAGESSTATE_UTF8* messages)
{
    if (!volumes || !messages)
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kWS, 10, 1, 0);
    const void* parts[] = {&a, volumes, messages};
    const uint64_t sizes[] = {sizeof a, kWSSoundVolumes, kWSSoundMessages};
    return SendParts(1, 7, parts, sizes, 3);
}

// Here a is the count placed in the address and b the length of r in bytes; swapping them would
// still compile.
bool CESClient::WSSaveSoundMessages(_GUID g, uint32_t a, uint32_t b, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return SaveWSProperty(g, 27, reinterpret_cast<char*>(r), a, b);
}

// The count is fixed at 1, so a is the byte length here, not a count as in WSSaveSoundMessages.
bool CESClient::WSSaveOneSoundMessage(_GUID g, uint32_t a, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return SaveWSProperty(g, 28, reinterpret_cast<char*>(r), 1, a);
}

// --- controllers -----------------------------------------------------------

namespace {

constexpr uint32_t kCtrl = 120;
// Compared with the low four bits of an object id: 0x123 & 0xF gives 3 and passes, 0x128 gives 8
// and does not.
constexpr uint32_t kUnitTypeRadioPublic = 3;
constexpr size_t kGroupNameRoom = 240;   // the name with its NUL

// A list of count NUL-terminated entries: it ends with a NUL and holds
// exactly count of them.
bool NameListFits(const unsigned char* list, uint32_t size, uint32_t count)
{
    // An absent or empty list passes whatever count says; the senders then give it no bytes.
    if (!list || size == 0)
        return true;
    // With the last byte a NUL, the number of NULs equals the number of entries. For count 2,
    // "ab", NUL, "c", NUL passes, while the same list without its final NUL is refused. An empty
    // name still counts as an entry.
    if (list[size - 1] != 0)
        return false;
    uint64_t nuls = 0;
    for (uint32_t i = 0; i < size; ++i)
        nuls += list[i] == 0;
    return nuls == count;
}

}  // namespace

bool CESClient::CtrlSendInsertToNewRadioGroup(_GUID g, std::string name)
{
    // The unit type is read from the current open echo, not from g. The longest name accepted has
    // 239 bytes, which its NUL brings to 240.
    if ((Current().openEcho.objId & 0xF) != kUnitTypeRadioPublic || name.size() + 1 > kGroupNameRoom)
        return false;
    // Fills the group field with -1, so the body has the same layout as in
    // CtrlSendInsertToRadioGroup: four bytes of group, then the name with its NUL.
    const int32_t group = -1;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kCtrl, 10, 1, 0);
    const void* parts[] = {&a, &group, name.c_str()};
    const uint64_t sizes[] = {sizeof a, sizeof group, name.size() + 1};
    return SendParts(1, 7, parts, sizes, 3);
}

// Same checks and body as the new-group request, but with part 11 and the caller's group number.
bool CESClient::CtrlSendInsertToRadioGroup(_GUID g, uint32_t group, std::string name)
{
    if ((Current().openEcho.objId & 0xF) != kUnitTypeRadioPublic || name.size() + 1 > kGroupNameRoom)
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kCtrl, 11, 1, 0);
    const void* parts[] = {&a, &group, name.c_str()};
    const uint64_t sizes[] = {sizeof a, sizeof group, name.size() + 1};
    return SendParts(1, 7, parts, sizes, 3);
}

bool CESClient::CtrlSendExcludeFromRadioGroup(_GUID g)
{
    if ((Current().openEcho.objId & 0xF) != kUnitTypeRadioPublic)
        return false;
    const int32_t none = -1;
    // The body is just the four bytes of -1. The casts only adapt the local's address to the char*
    // parameter.
    return SaveCtrlProperty(g, 12, const_cast<char*>(reinterpret_cast<const char*>(&none)), 1, sizeof none);
}

// The address carries a fixed 1; the real entry count is the first four bytes of the body,
// followed by the list. With no list, the count is still sent, as the second and last piece.
bool CESClient::SaveCtrlList(_GUID objectGuid, uint32_t part, unsigned char* list, uint32_t count, uint32_t size)
{
    if (!NameListFits(list, size, count))
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), objectGuid, kCtrl, part, 1, 0);
    const bool withList = list && size > 0;
    const void* parts[] = {&a, &count, list};
    const uint64_t sizes[] = {sizeof a, sizeof count, withList ? size : 0u};
    return SendParts(1, 7, parts, sizes, withList ? 3 : 2);
}

// Unlike SaveCtrlList, the id count and the byte length of the names go into the address, and the
// body is the ids followed directly by the names. Three ids take 12 bytes, and a list of names
// must then hold exactly three entries.
bool CESClient::CtrlSendAssingInAbonentsList(_GUID g, uint32_t idCount, unsigned* ids, uint32_t size,
                                             unsigned char* names)
{
    if (!NameListFits(names, size, idCount))
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kCtrl, 19, idCount, size);
    const bool withIds = ids && idCount > 0;
    const bool withNames = names && size > 0;
    const void* parts[] = {&a, ids, names};
    // A missing array gets length 0 but keeps its slot, so the piece count stays 3.
    const uint64_t sizes[] = {sizeof a, withIds ? uint64_t{idCount} * 4 : 0u, withNames ? size : 0u};
    return SendParts(1, 7, parts, sizes, 3);
}

// --- directories, phone libraries, groups ----------------------------------

namespace {
constexpr uint32_t kPhoneLibType = 118, kGroupFolderType = 108, kGroupType = 122;
constexpr uint32_t kPhoneRecord = sizeof(_DIR_PHONE_ABONENT_UTF8), kGroupSent = sizeof(_GROUP_EXW_UTF8),
                   kMemberSent = sizeof(_GROUP_MEMBER_EXW_UTF8), kGroupItemRecord = sizeof(_GROUP_ITEM_CON_UTF8);
constexpr uint32_t kNoParent = 0xFFF0;
constexpr uint32_t kUnitTypeGroup = 8;
constexpr size_t kGroupTextRoom = 240;   // the text with its NUL
}  // namespace

// Sender for the list families: an address and at most one block of data. Size is 64 bits so that
// callers can pass a product of count and record size unwrapped. Null data with size 0 sends the
// address alone.
bool CESClient::SendListData(uint32_t objType, _GUID g, uint32_t part, const void* data, uint64_t size,
                             uint32_t value, uint32_t last, uint64_t param)
{
    if (!data && size > 0)
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, objType, part, value, last);
    const void* parts[] = {&a, data};
    const uint64_t sizes[] = {sizeof a, size};
    return SendParts(1, 7, parts, sizes, size > 0 ? 2 : 1, param);
}

bool CESClient::SendCountedText(uint32_t objType, _GUID g, uint32_t part, const std::string& text)
{
    // Equality is refused as well, because the NUL adds one: a text of exactly UINT32_MAX bytes
    // would give a length of 0.
    if (text.size() >= UINT32_MAX)
        return false;
    // The length includes the NUL: "abc" is sent as 4 and four bytes, an empty text as 1 and a
    // single NUL.
    const uint32_t counted = static_cast<uint32_t>(text.size() + 1);
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, objType, part, 0, 0);
    const void* parts[] = {&a, &counted, text.c_str()};
    const uint64_t sizes[] = {sizeof a, sizeof counted, counted};
    return SendParts(1, 7, parts, sizes, 3);
}

bool CESClient::PhoneLibSendProperty(_GUID g, std::string text) { return SendCountedText(kPhoneLibType, g, 3, text); }

bool CESClient::PhoneLibSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last)
{
    return SendListData(kPhoneLibType, g, part, data, size, value, last);
}

// Adding and changing send the same 640-byte record with no count in the address; only the part, 6
// or 7, tells them apart.
bool CESClient::PhoneLibAddOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* phone)
{
    return phone && SendListData(kPhoneLibType, g, 6, phone, kPhoneRecord, 0, 0);
}

bool CESClient::PhoneLibChangeOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* phone)
{
    return phone && SendListData(kPhoneLibType, g, 7, phone, kPhoneRecord, 0, 0);
}

// Whole records are sent, with their number in the address: three phones make 1920 bytes. With n
// of 0 only the address goes out.
bool CESClient::PhoneLibDeletePhones(_GUID g, _DIR_PHONE_ABONENT_UTF8* phones, uint32_t n)
{
    return SendListData(kPhoneLibType, g, 9, phones, uint64_t{n} * kPhoneRecord, n, 0);
}

bool CESClient::AddNewDirectoryToSelectConfig(std::string name)
{
    return AddTyped(kPhoneLibType, 0, 0, kNoParent, 0, 0, name, std::string(), 23);
}

bool CESClient::DeletePhoneLib(std::string name) { return SendDelete(24, kPhoneLibType, 0, kNoParent, name); }

bool CESClient::FolderGroupGetAll(_GUID g, unsigned long requestId)
{
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kGroupFolderType, 2, 0, 0);
    const void* parts[] = {&a};
    const uint64_t sizes[] = {sizeof a};
    // The 6 marks this as a get where the saves pass 7. It matters because FolderGroupSendAll uses
    // the same type and part 2.
    return SendParts(1, 6, parts, sizes, 1, requestId);
}

bool CESClient::FolderGroupSendAll(_GUID g, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members,
                                   uint32_t m, unsigned long requestId)
{
    const bool withGroups = groups && n > 0;
    // Members go out only along with groups; without any groups their length is 0 even when
    // members are given.
    const bool withMembers = withGroups && members && m > 0;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kGroupFolderType, 2, n, m);
    const void* parts[] = {&a, groups, members};
    // Two groups and three members make 2 * 500 + 3 * 664 = 2992 bytes after the address, groups
    // first. The counts n and m in the address show where one array ends and the other begins.
    const uint64_t sizes[] = {sizeof a, withGroups ? uint64_t{n} * kGroupSent : 0u,
                              withMembers ? uint64_t{m} * kMemberSent : 0u};
    return SendParts(1, 7, parts, sizes, 3, requestId);
}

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

bool CESClient::GroupAbonentSendProperty(_GUID g, std::string text)
{
    // The room includes the NUL, so 239 bytes of text is the most that is sent.
    return text.size() + 1 <= kGroupTextRoom && SendCountedText(kGroupType, g, 2, text);
}

bool CESClient::GroupAbonentSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last)
{
    return SendListData(kGroupType, g, part, data, size, value, last);
}

// The item count goes into the address as the value and the items follow as 660-byte records, so
// two items make 1320 bytes.
bool CESClient::GroupAbonentSendArrMember(_GUID g, _GROUP_ITEM_CON_UTF8* items, uint32_t n)
{
    return SendListData(kGroupType, g, 3, items, uint64_t{n} * kGroupItemRecord, n, 0);
}

// --- digital gateways ------------------------------------------------------

namespace {
constexpr uint32_t kDGType = 104, kDGPropertySize = sizeof(_DG_PROPERTY_UTF8);
}  // namespace

bool CESClient::DGSendProperty(_GUID g, _DG_PROPERTY_UTF8* property, uint32_t part)
{
    return property && SendListData(kDGType, g, part, property, kDGPropertySize, 0, 0);
}

// Body shared by the gateway configurations: the fixed 500-byte property, a u32 length, then that
// many bytes of data. Null data with size 0 is allowed and sends the property with a length of 0.
bool CESClient::SendDGConfig(_GUID g, uint32_t part, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size)
{
    if (!property || (!data && size > 0))
        return false;
    const ObjectAddress a = mirel::editor::MakeAddress(Selected(), g, kDGType, part, 1, 0);
    const void* parts[] = {&a, property, &size, data};
    const uint64_t sizes[] = {sizeof a, kDGPropertySize, sizeof size, size};
    return SendParts(1, 7, parts, sizes, 4);
}

// Adds no test for data, so a QSIG configuration may go out with null data and size 0.
bool CESClient::DGSendQSIGConfig(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size)
{
    return SendDGConfig(g, 10, property, data, size);
}

bool CESClient::DGSendConfig(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size, unsigned long)
{
    // Stricter than the QSIG save: data must not be null even when size is 0.
    return data && SendDGConfig(g, 18, property, data, size);
}

bool CESClient::DGSendNumPlan(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size, unsigned long)
{
    // Same message layout and null rule as DGSendConfig; part 20 instead of 18 marks it as the
    // number plan.
    return data && SendDGConfig(g, 20, property, data, size);
}
