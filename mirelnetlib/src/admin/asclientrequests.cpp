// Every admin request: a header (magic 0xAA07, status 0, length = payload,
// parameter 0 unless the request carries the caller's) and the payload parts,
// built in one buffer and written whole.
#include <cstring>

#include "asclient.h"
#include "unittypes.h"

namespace {
using R = AdminRequest;
}

// Requests of one header and at most one fixed record, in enum order.
const AdminRequestSpec kAdminRequestTable[] = {
    {R::GetCatalog, 0, 0, 0, true, "catalog"},
    {R::GetSrvrProperties, 0, 0, 0, true, "server properties"},
    {R::RequestNameSpace, 0, 1, 0, false, "name space"},
    {R::AddDefaultConfig, 0, 3, sizeof(_NavigIdCS), false, "add default config"},
    {R::DeleteConfig, 0, 4, sizeof(_NavigIdGUIDEX), false, "delete config"},
    {R::RenameConfig, 0, 5, sizeof(_NavigIdGUIDRenameUTF8), false, "rename config"},
    {R::CopyAsConfig, 0, 9, sizeof(_NavigIdGUIDRenameUTF8), false, "copy as config"},
    {R::DeleteConfigSetFolder, 0, 21, sizeof(_NavigIdGUID), false, "delete config set"},
    {R::DeleteProjectFolder, 0, 22, sizeof(_NavigIdGUID), false, "delete project"},
    {R::GetRepository, 0, 23, 0, true, "repository"},
    {R::GetWorkConfigSet, 0, 24, 0, true, "work config set"},
    {R::SetConfigAsCurrent, 0, 25, sizeof(_NavigIdGUIDRenameUTF8), false, "set config as current"},
    {R::CopyConfigToWorkSet, 0, 26, sizeof(_NavigIdGUIDCopyToUTF8), false, "copy config to work set"},
    {R::CopyConfigToRepository, 0, 26, sizeof(_NavigIdGUIDCopyToUTF8), false, "copy config to repository"},
    {R::SetDescription, 0, 27, sizeof(_NavigIdGUIDPropertyUTF8), false, "set description"},
    {R::RenameProjectFolder, 0, 30, sizeof(_NavigIdGUIDRenameUTF8), false, "rename project"},
    {R::RenameConfigSetFolder, 0, 31, sizeof(_NavigIdGUIDRenameUTF8), false, "rename config set"},
    {R::GetLogAddress, 0, 41, sizeof(_NavigIdGUID), false, "get log addresses"},
    {R::GetNotificationAddress, 0, 43, sizeof(_NavigIdGUID), false, "get notification addresses"},
    {R::CopyAsProjectFolder, 0, 45, sizeof(_NavigIdGUIDRenameUTF8), false, "copy as project"},
    {R::CopyAsConfigSetFolder, 0, 46, sizeof(_NavigIdGUIDCopyToUTF8), false, "copy as config set"},
    {R::CopyAsConfigToOtherSetFolder, 0, 47, sizeof(_NavigIdGUIDCopyToUTF8), false, "copy config to other set"},
    {R::RequestDevicesState, 1, 0, 0, false, "devices state"},
    {R::RequestOpenSelectConfig, 1, 2, sizeof(_NavigIdGUID), false, "open selected config"},
    {R::RequestOpenConfig, 1, 10, sizeof(_NavigIdGUID), false, "open config"},
    {R::SetSelectedConfigAsCurrent, 1, 20, 0, false, "selected config as current"},
    {R::KeepAlive, 3, 4, 0, false, "keep-alive"},
    {R::GetSessionList, 4, 0, 0, true, "session list"},
};
// The assertion catches a missing or extra row but not two swapped ones, and swapped rows would
// send one request under another's command. A new request needs its enum value and its row at the
// same position, before Count.
static_assert(sizeof kAdminRequestTable / sizeof kAdminRequestTable[0] == static_cast<size_t>(AdminRequest::Count),
              "one row per request");

// The enum value is the row index, with no search and no range check, so id must be a real request
// below AdminRequest::Count. GetCatalog, for instance, has to have the value 0, because its row
// comes first.
const AdminRequestSpec& AdminRequestSpecOf(AdminRequest id)
{
    return kAdminRequestTable[static_cast<int>(id)];
}

namespace {

// Kinds of access-management records.
constexpr uint32_t kAccessView = 0;
constexpr uint32_t kAccessEdit = 1;
constexpr uint32_t kAccessUsers = 2;
constexpr uint32_t kAccessPersons = 3;
constexpr uint32_t kAccessUserRefs = 4;
constexpr uint32_t kAccessGroups = 5;
constexpr uint32_t kAccessLists = 6;
constexpr uint32_t kAccessGroupsAndRefs = 7;

// Gives a record of the chosen kind with every other field zero, so callers set only the p fields
// their request uses. The memset also clears any padding, which matters because the struct goes
// out as raw bytes.
_CurAccessRequest AccessRequest(uint32_t kind)
{
    _CurAccessRequest r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    return r;
}

}  // namespace

// The common way out for all requests here except the zip imports. It goes from the cheapest check
// to the costliest: size, connection, listening state, then building and writing. A false result
// from any of the checks means that nothing was written. The parts need to stay valid only until
// the call returns.
bool CASClient::SendParts(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes, size_t n,
                          bool needsListening, uint64_t param)
{
    // Summed in 64 bits because callers pass sizes computed from 32-bit record counts. The limit
    // is tested before a buffer is built, so an oversized request costs no allocation.
    uint64_t payload = 0;
    for (size_t i = 0; i < n; ++i)
        payload += sizes[i];
    if (payload > mirel::kMaxRequestPayload)
        return false;
    if (!m_session || !IsConnected())
        return false;
    // Set for requests that make sense only while the session is listening, such as the catalog or
    // the session list. Other requests need just the connection.
    if (needsListening && !m_session->IsListening())
        return false;
    CMIRELBuffer buffer;
    if (!m_core.BuildMessage(group, command, parts, sizes, n, param, buffer))
        return false;
    return SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
}

bool CASClient::SendRecord(AdminRequest id, const void* record)
{
    const AdminRequestSpec& spec = AdminRequestSpecOf(id);
    if (spec.recordSize > 0 && !record)
        return false;
    const void* parts[] = {record};
    // A row with recordSize 0 passes a part count of 0, so the null record in parts[0] is never
    // looked at and the message is a bare header. RequestNameSpace goes out this way.
    const uint64_t sizes[] = {spec.recordSize};
    return SendParts(spec.group, spec.command, parts, sizes, spec.recordSize > 0 ? 1 : 0, spec.needsListening);
}

// --- repository and working set ---------------------------------------------

bool CASClient::GetCatalog() { return SendRecord(R::GetCatalog, nullptr); }
bool CASClient::GetSrvrProperties() { return SendRecord(R::GetSrvrProperties, nullptr); }
bool CASClient::SetSrvrProperties(_SRVR_PROPERTIES_DATA*) { return false; }
bool CASClient::RequestNameSpace() { return SendRecord(R::RequestNameSpace, nullptr); }
bool CASClient::AddDefaultConfig(_NavigIdCS* parent) { return SendRecord(R::AddDefaultConfig, parent); }
bool CASClient::DeleteConfig(_NavigIdGUIDEX* id) { return SendRecord(R::DeleteConfig, id); }
bool CASClient::RenameConfig(_NavigIdGUIDRenameUTF8* rec) { return SendRecord(R::RenameConfig, rec); }
bool CASClient::CopyAsConfig(_NavigIdGUIDRenameUTF8* rec) { return SendRecord(R::CopyAsConfig, rec); }
bool CASClient::DeleteConfigSetFolder(_NavigIdGUID* id) { return SendRecord(R::DeleteConfigSetFolder, id); }
bool CASClient::DeleteProjectFolder(_NavigIdGUID* id) { return SendRecord(R::DeleteProjectFolder, id); }
bool CASClient::GetRepository() { return SendRecord(R::GetRepository, nullptr); }
bool CASClient::GetWorkConfigSet() { return SendRecord(R::GetWorkConfigSet, nullptr); }
bool CASClient::SetConfigAsCurrent(_NavigIdGUIDRenameUTF8* rec) { return SendRecord(R::SetConfigAsCurrent, rec); }
// The project, set and configuration variants all send the same request, command 27. On the wire
// only the contents of the record can tell them apart.
bool CASClient::SetDescriptionProjectFolder(_NavigIdGUIDPropertyUTF8* rec)
{
    return SendRecord(R::SetDescription, rec);
}
bool CASClient::SetDescriptionConfigSetFolder(_NavigIdGUIDPropertyUTF8* rec)
{
    return SendRecord(R::SetDescription, rec);
}
bool CASClient::SetDescriptionConfig(_NavigIdGUIDPropertyUTF8* rec) { return SendRecord(R::SetDescription, rec); }
bool CASClient::RenameProjectFolder(_NavigIdGUIDRenameUTF8* rec) { return SendRecord(R::RenameProjectFolder, rec); }
bool CASClient::RenameConfigSetFolder(_NavigIdGUIDRenameUTF8* rec)
{
    return SendRecord(R::RenameConfigSetFolder, rec);
}
bool CASClient::CopyAsProjectFolder(_NavigIdGUIDRenameUTF8* rec) { return SendRecord(R::CopyAsProjectFolder, rec); }
bool CASClient::CopyAsConfigSetFolder(_NavigIdGUIDCopyToUTF8* rec)
{
    return SendRecord(R::CopyAsConfigSetFolder, rec);
}
bool CASClient::CopyAsConfigToOtherSetFolder(_NavigIdGUIDCopyToUTF8* rec)
{
    return SendRecord(R::CopyAsConfigToOtherSetFolder, rec);
}

// Shares command 26 with CopyConfigToRepository, so the direction shows only in which ids are
// zero. Zero ids stand for the working set: here the source ids must be filled and the destination
// ids must be zero. The check keeps a record meant for the other direction from going out through
// this method.
bool CASClient::CopyConfigToWorkSet(_NavigIdGUIDCopyToUTF8* rec)
{
    // From a configuration set of the repository into the working set.
    if (!rec || rec->srcProjectId == 0 || rec->srcSetId == 0 || rec->dstProjectId != 0 || rec->dstSetId != 0)
        return false;
    return SendRecord(R::CopyConfigToWorkSet, rec);
}

// The mirror of CopyConfigToWorkSet, with the same command and record. Source ids of zero name the
// working set, and a nonzero destination project is required.
bool CASClient::CopyConfigToRepository(_NavigIdGUIDCopyToUTF8* rec)
{
    // From the working set into a project of the repository.
    if (!rec || rec->dstProjectId == 0 || rec->srcProjectId != 0 || rec->srcSetId != 0)
        return false;
    return SendRecord(R::CopyConfigToRepository, rec);
}

// Has no table row because it carries two records, and SendRecord handles at most one. The name
// comes first and the description second; both have the same type, so swapping them would compile
// and go unnoticed.
bool CASClient::AddProjectFolder(_ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description)
{
    if (!name || !description)
        return false;
    const void* parts[] = {name, description};
    // Both records go out at their full fixed size, whatever the length of the text inside, so the
    // caller should have filled them completely.
    const uint64_t sizes[] = {sizeof *name, sizeof *description};
    return SendParts(0, 1, parts, sizes, 2, false);
}

// The parent record comes first, then the name and the description, each at its fixed size. All
// three pointers are required, so an empty description still needs a record.
bool CASClient::AddConfigSetFolder(_NavigIdCS* parent, _ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description)
{
    if (!parent || !name || !description)
        return false;
    const void* parts[] = {parent, name, description};
    const uint64_t sizes[] = {sizeof *parent, sizeof *name, sizeof *description};
    return SendParts(0, 2, parts, sizes, 3, false);
}

bool CASClient::SetPTCEditMode()
{
    static const uint8_t zeros[kPtcModeRequestSize] = {};
    const void* parts[] = {zeros};
    const uint64_t sizes[] = {sizeof zeros};
    return SendParts(0, 28, parts, sizes, 1, false);
}

bool CASClient::SetPTCViewMode()
{
    static const uint8_t zeros[kPtcModeRequestSize] = {};
    const void* parts[] = {zeros};
    const uint64_t sizes[] = {sizeof zeros};
    return SendParts(0, 29, parts, sizes, 1, false);
}

// --- address lists ----------------------------------------------------------

bool CASClient::GetAddressList(_NavigIdGUID* id, unsigned command)
{
    return SendRecord(command == 41 ? R::GetLogAddress : R::GetNotificationAddress, id);
}

// Sends the id record, the list bytes and a closing zero byte. That zero is added here, so length
// must not count it: a list of 20 bytes adds 21 to the payload. Any command other than 42 goes out
// as 44.
bool CASClient::SendAddressList(_NavigIdGUID* id, unsigned char* list, uint32_t length, unsigned command)
{
    if (!id || !list)
        return false;
    static const uint8_t nul = 0;
    const void* parts[] = {id, list, &nul};
    const uint64_t sizes[] = {sizeof *id, length, 1};
    return SendParts(0, command == 42 ? 42 : 44, parts, sizes, 3, false);
}

// --- zip transfers ----------------------------------------------------------

namespace {

template <typename Record>
bool BuildZipImport(CMIRELBuffer& buffer, unsigned command, const Record* rec, unsigned long param)
{
    PacketHeader header;
    header.magic = kMagicAdminServer;
    header.setGroupCommand(0, command);
    // The length covers the record and the 8-byte size field, but not the file that streams after
    // them. It is set by hand because this message bypasses SendParts.
    header.length = static_cast<int32_t>(sizeof(Record) + sizeof(uint64_t));
    header.param = param;
    uint8_t head[kPacketHeaderSize];
    header.encode(head);
    const uint64_t size = 0;   // the session writes the file's size here
    return buffer.push(head, sizeof head) && buffer.push(rec, sizeof(Record)) && buffer.push(&size, sizeof size);
}

// Both zip imports: the request (record, then the u64 size the session fills
// in) streams with the file under the session's transmit mutex.
template <typename Record>
bool SendZipImport(CASClientSession* session, bool connected, unsigned command, const Record* rec,
                   const uint8_t* path, unsigned long pathLen, unsigned long param)
{
    if (!rec || !path || pathLen < CASClient::kMinImportPathLength)
        return false;
    CMIRELBuffer buffer;
    if (!BuildZipImport(buffer, command, rec, param) || !session)
        return false;
    session->SetLasMsgBytes("", 0);
    if (!connected || !session->IsListening()) {
        session->SetUploadResultText(mirel::UploadResult::NotListening);
        return false;
    }
    return session->SendImportCfgZipProc(&buffer, path, static_cast<uint32_t>(pathLen), sizeof *rec);
}

}  // namespace

bool CASClient::SendImportConfigByZip(_NavigIdImportCfgUTF8* rec, const uint8_t* path, unsigned long pathLen,
                                      unsigned long param)
{
    // The record type is deduced from rec and sets both the payload length and the place of the
    // size field. Command 48 therefore belongs with the configuration record, and 49 with the
    // configuration set record.
    return SendZipImport(m_session, IsConnected(), 48, rec, path, pathLen, param);
}

bool CASClient::SendImportConfigSetByZip(_NavigIdImportCfgSetUTF8* rec, const uint8_t* path, unsigned long pathLen,
                                         unsigned long param)
{
    return SendZipImport(m_session, IsConnected(), 49, rec, path, pathLen, param);
}

bool CASClient::GetExportConfig(_NavigIdGUIDEX* id, const uint8_t* path, unsigned long pathLen, unsigned command,
                                unsigned long param)
{
    if (!id || !path || pathLen < kMinExportPathLength || !m_session || !IsConnected())
        return false;
    static const uint64_t zero = 0;
    const void* parts[] = {id, &zero};
    const uint64_t sizes[] = {sizeof *id, sizeof zero};
    CMIRELBuffer buffer;
    if (!m_core.BuildMessage(0, command == 51 ? 51 : 50, parts, sizes, 2, param, buffer))
        return false;
    // The request and the target of its reply are queued together.
    return m_session->SendExportRequest(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), path,
                                        pathLen) == CASClientSession::SendOutcome::Sent;
}

// --- configurations and units ----------------------------------------------

bool CASClient::RequestDevicesState() { return SendRecord(R::RequestDevicesState, nullptr); }
// Carries no record, so the id kept in m_selectedConfig plays no part in this message.
bool CASClient::SetSelectedConfigAsCurrent() { return SendRecord(R::SetSelectedConfigAsCurrent, nullptr); }

bool CASClient::SendSelectedConfig(AdminRequest request, const _NavigIdGUID* id)
{
    _NavigIdGUID rec = SelectConfig(id);
    rec.result = 0;
    return SendRecord(request, &rec);
}

bool CASClient::RequestOpenSelectConfig(_NavigIdGUID* id) { return SendSelectedConfig(R::RequestOpenSelectConfig, id); }
bool CASClient::RequestOpenConfig(_NavigIdGUID* id) { return SendSelectedConfig(R::RequestOpenConfig, id); }

bool CASClient::SetUnitStateOn(unsigned unitType, unsigned number, bool on, unsigned base)
{
    _CurUnitRequest block{};
    block.unitType = unitType;
    block.unitNumber = number;
    block.value1 = on ? 1u : 0u;
    block.value2 = base;
    const void* parts[] = {&block};
    const uint64_t sizes[] = {sizeof block};
    return SendParts(1, 5, parts, sizes, 1, false);
}

bool CASClient::SetStateOnWS(unsigned number, bool on) { return SetUnitStateOn(UT_Workstation, number, on, 0); }
bool CASClient::SetStateOnCOC(unsigned number, bool on) { return SetUnitStateOn(UT_COC, number, on, 0); }
bool CASClient::SetStateOnATM(unsigned number, bool on) { return SetUnitStateOn(UT_ATM, number, on, 0); }
bool CASClient::SetStateOnDG(unsigned number, bool on) { return SetUnitStateOn(UT_Gateway, number, on, 0); }
bool CASClient::SetStateOnServer(unsigned number, bool on) { return SetUnitStateOn(UT_Monitor, number, on, 0); }
bool CASClient::SetStateOnControllerRadioPublic(unsigned base, unsigned number, bool on)
{
    return SetUnitStateOn(UT_RadioPublic, number, on, base);
}
bool CASClient::SetStateOnControllerRadioIndividual(unsigned base, unsigned number, bool on)
{
    return SetUnitStateOn(UT_RadioIndividual, number, on, base);
}
bool CASClient::SetStateOnControllerSingleAbonent(unsigned base, unsigned number, bool on)
{
    return SetUnitStateOn(UT_ExtSingleAbonent, number, on, base);
}
bool CASClient::SetStateOnControllerPhone(unsigned base, unsigned number, bool on)
{
    return SetUnitStateOn(UT_PhoneController, number, on, base);
}
bool CASClient::SetStateOnControllerMultiAbonent(unsigned base, unsigned number, bool on)
{
    return SetUnitStateOn(UT_ExtMultiAbonent, number, on, base);
}

bool CASClient::GetSessionList() { return SendRecord(R::GetSessionList, nullptr); }

// --- access management ------------------------------------------------------

bool CASClient::GetUserList()
{
    _CurAccessRequest r = AccessRequest(kAccessUsers);
    const void* parts[] = {&r};
    const uint64_t sizes[] = {sizeof r};
    return SendParts(5, 2, parts, sizes, 1, true);
}

bool CASClient::OpenAccesMngToView()
{
    _CurAccessRequest r = AccessRequest(kAccessView);
    const void* parts[] = {&r};
    const uint64_t sizes[] = {sizeof r};
    return SendParts(5, 2, parts, sizes, 1, false);
}

// Differs from the view request in its kind, 1 instead of 0, and in p1 being set to 1. Group and
// command are the same, so the record alone tells the server which mode is wanted.
bool CASClient::OpenAccesMngToEdit()
{
    _CurAccessRequest r = AccessRequest(kAccessEdit);
    r.p1 = 1;
    const void* parts[] = {&r};
    const uint64_t sizes[] = {sizeof r};
    return SendParts(5, 2, parts, sizes, 1, false);
}

bool CASClient::OpenUserList(bool)
{
    _CurAccessRequest r = AccessRequest(kAccessUsers);
    const void* parts[] = {&r};
    const uint64_t sizes[] = {sizeof r};
    return SendParts(5, 3, parts, sizes, 1, false);
}

bool CASClient::OpenAccessLists(bool)
{
    _CurAccessRequest r = AccessRequest(kAccessLists);
    const void* parts[] = {&r};
    const uint64_t sizes[] = {sizeof r};
    return SendParts(5, 3, parts, sizes, 1, false);
}

// Sends one request record followed by the array as a single block, with the element count in p1.
// Count and byteCount are not compared here, so callers must derive one from the other, as the
// wrappers below do.
bool CASClient::SaveAccessProperty(uint32_t kind, const void* records, uint32_t count, uint64_t byteCount,
                                   uint32_t p2, uint32_t p3, uint32_t p4)
{
    if (kind != kAccessUsers && kind != kAccessPersons)
        return false;
    // A header must never announce bytes that do not follow it.
    if (byteCount > 0 && !records)
        return false;
    _CurAccessRequest r = AccessRequest(kind);
    r.p1 = count;
    r.p2 = p2;
    r.p3 = p3;
    r.p4 = p4;
    const void* parts[] = {&r, records};
    // With a byteCount of 0 the second part is empty and records may be null, so an empty list
    // still goes out as a request with p1 = 0.
    const uint64_t sizes[] = {sizeof r, byteCount};
    return SendParts(5, 4, parts, sizes, 2, false);
}

bool CASClient::AccessSendArrUsers(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastId)
{
    // The count is widened before the multiplication, so a large count can't wrap to a small size,
    // even where size_t has 32 bits. SendParts then refuses the true size if it exceeds the limit.
    return SaveAccessProperty(kAccessUsers, records, count, uint64_t(count) * sizeof(_ACS_USER_DATA_UTF8), lastId, 0,
                              0);
}

bool CASClient::AccessSendArrPersones(_ACS_PERSONE_DATA* records, uint32_t count, uint32_t value)
{
    return SaveAccessProperty(kAccessPersons, records, count, uint64_t(count) * sizeof(_ACS_PERSONE_DATA), value, 0,
                              0);
}

bool CASClient::AccessSendArrUsersRef(_ACS_USERREF_DATA* records, uint32_t count)
{
    return SaveAccessProperty(kAccessUserRefs, records, count, uint64_t(count) * sizeof(_ACS_USERREF_DATA), 0, 0, 0);
}

bool CASClient::AccessSendArrGroups(_ACS_GROUP_DATA* records, uint32_t count, uint32_t value)
{
    return SaveAccessProperty(kAccessGroups, records, count, uint64_t(count) * sizeof(_ACS_GROUP_DATA), value, 0, 0);
}

// Sends groups and user references in one message, groups first. The receiver gets both counts, in
// p1 and p3, and can work out from them where the references begin. Either array may be null if
// its count is 0.
bool CASClient::SendGroupAndRefUsers(_ACS_GROUP_DATA* groups, uint32_t groupCount, uint32_t value,
                                     _ACS_USERREF_DATA* refs, uint32_t refCount, uint32_t bytes)
{
    // Both products and their sum are 64-bit, so a total too large for the 32-bit bytes argument
    // fails the comparison instead of wrapping round to match it. The value of bytes is only
    // checked, never sent.
    const uint64_t groupBytes = uint64_t(groupCount) * sizeof(_ACS_GROUP_DATA);
    const uint64_t refBytes = uint64_t(refCount) * sizeof(_ACS_USERREF_DATA);
    // The length comes from the caller; it must be exactly what follows.
    if (bytes != groupBytes + refBytes || (groupBytes > 0 && !groups) || (refBytes > 0 && !refs))
        return false;
    _CurAccessRequest r = AccessRequest(kAccessGroupsAndRefs);
    r.p1 = groupCount;
    r.p2 = value;
    r.p3 = refCount;
    const void* parts[] = {&r, groups, refs};
    const uint64_t sizes[] = {sizeof r, groupBytes, refBytes};
    return SendParts(5, 4, parts, sizes, 3, false);
}
