// The admin client's reply handlers: each takes a received message (header
// copy and payload in the session's buffer), checks every length and count
// from the server against the bytes that arrived, and calls the registered
// callback. A reply that does not fit what it announces is a protocol error
// (event 4) and reaches no data callback.
#include <cstdio>
#include <cstring>

#include "asclient.h"
#include "FileLogger.h"
#include "dirnavigatorfactory.h"
#include "replyreader.h"

namespace {

using Reply = mirel::ReplyReader;

// Where each navigator reply keeps its echo and where its tree text starts.
enum class Echo { None, NavIdCS, NavId, NavIdEx, Rename, CopyTo, OpenConfig, Property, ImportCfg, ImportCfgSet };

// One row covers the commands from first to last, both included, whose replies share the same
// layout.
struct NavigatorLayout {
    uint16_t first, last;
    Echo echo;
    uint32_t treeStart;   // from the start of the message
};

// The rows do not overlap, so their order does not matter to the lookup. Commands with the same
// echo can still differ in where the tree begins: 2 and 3 both echo navIdCS, but their trees start
// at 524 and 44.
const NavigatorLayout kNavigatorLayouts[] = {
    {1, 1, Echo::None, 504},
    {2, 2, Echo::NavIdCS, 524},
    {3, 3, Echo::NavIdCS, 44},
    {4, 4, Echo::NavIdEx, 52},
    {21, 22, Echo::NavId, 52},
    {5, 5, Echo::Rename, 532},
    {9, 9, Echo::Rename, 532},
    {25, 25, Echo::Rename, 532},
    {30, 31, Echo::Rename, 532},
    {45, 45, Echo::Rename, 532},
    {10, 10, Echo::OpenConfig, 1832},
    {26, 26, Echo::CopyTo, 540},
    {46, 47, Echo::CopyTo, 540},
    {27, 27, Echo::Property, 300},
    {41, 44, Echo::NavId, 0},   // address lists: no tree
    {48, 48, Echo::ImportCfg, 524},
    {49, 49, Echo::ImportCfgSet, 520},
};

NavigatorLayout LayoutOf(unsigned command)
{
    // Command 31, for example, falls into the row 30 to 31 and gets the Rename echo with the tree
    // at 532.
    for (const NavigatorLayout& l : kNavigatorLayouts)
        if (command >= l.first && command <= l.last)
            return l;
    // A command without a row, such as 6, is read as a plain tree reply: no echo, and the tree
    // right behind the packet header.
    return {0, 0, Echo::None, static_cast<uint32_t>(kPacketHeaderSize)};
}

// The summary field of an echo and its size.
void* EchoField(_NavigHeaderASbyUTF8& s, Echo echo, size_t& size)
{
    // The size goes back with the pointer so that the caller can limit its copy to both the field
    // and the bytes received.
    switch (echo) {
    case Echo::NavIdCS: size = sizeof s.navIdCS; return &s.navIdCS;
    case Echo::NavId: size = sizeof s.navId; return &s.navId;
    case Echo::NavIdEx: size = sizeof s.navIdEx; return &s.navIdEx;
    case Echo::Rename: size = sizeof s.rename; return &s.rename;
    case Echo::CopyTo: size = sizeof s.copyTo; return &s.copyTo;
    // openConfig is an array, so it turns into a pointer by itself, while sizeof still gives the
    // size of the whole array.
    case Echo::OpenConfig: size = sizeof s.openConfig; return s.openConfig;
    case Echo::Property: size = sizeof s.property; return &s.property;
    case Echo::ImportCfg: size = sizeof s.importCfg; return &s.importCfg;
    case Echo::ImportCfgSet: size = sizeof s.importCfgSet; return &s.importCfgSet;
    case Echo::None: break;
    }
    // Null tells the caller that the command has no echo to copy.
    size = 0;
    return nullptr;
}

// Access replies begin with this record; for user lists and saved lists the arrays start right
// behind it.
constexpr uint32_t kAccessRecordSize = sizeof(_CurAccessRequest);
constexpr uint32_t kNamePayloadMin = 28;        // _NavigIdGUID
constexpr uint32_t kNamePayloadWithName = 268;  // + 240-byte name
// 932 less 268 leaves 664 bytes for one node.
constexpr uint32_t kNamePayloadWithNodes = 932; // + one node
// This one counts the whole message with its header, so the handler adds the header size to the
// payload size before comparing.
constexpr uint32_t kUnitReplySize = kPacketHeaderSize + 44;
// Payload size without the header. The state is read from byte 40, which leaves it the last 8
// bytes.
constexpr uint32_t kPtcReplyLength = 48;
constexpr uint32_t kPtcNoState = 7;
constexpr uint32_t kAddressTextOffset = 28;
// The payload must be longer than this for a text to be delivered, so a delivered text has at
// least 33 - 28 = 5 bytes.
constexpr uint32_t kAddressTextMinLength = 32;
// 28 bytes of identification plus the 8-byte number that AExportReport reads at offset 28.
constexpr uint32_t kExportMinPayload = 36;

// The summary of a tree reply: zero-filled, with the reply's header.
_NavigHeaderASbyUTF8 SummaryOf(void* message)
{
    _NavigHeaderASbyUTF8 summary;
    // Fields that the reply does not fill must read as zero in the callback, so the clearing has
    // to come before the header copy.
    std::memset(&summary, 0, sizeof summary);
    std::memcpy(summary.header, static_cast<CMIRELBuffer*>(message)->data(), kPacketHeaderSize);
    return summary;
}

// Parses the tree from `start`, hands it with the summary to the callback and
// frees it when the callback returns; without a tree the callback gets
// (-1, null, null).
void DeliverTree(CASClient& client, NavigatorCallback callback, void* userData, void* message, uint32_t start,
                 int status, _NavigHeaderASbyUTF8& summary)
{
    // The tree belongs to this function from here on. The callback is called without a null test,
    // so the caller must already have one in hand.
    BaseHolder* root = client.RestoreSerialazedTree(message, static_cast<int>(start));
    if (!root) {
        callback(-1, nullptr, nullptr, userData);
        return;
    }
    callback(status, &summary, root, userData);
    // The deletion goes children first, so no parent is gone while its children are still to be
    // visited. It must stay behind the callback, which reads these nodes; the summary is a local
    // of the caller and ends soon after too.
    client.ScanPostOrderAndDeleteAll(root);
}

}  // namespace

// --- session slots ---------------------------------------------------------

// Each slot takes the client from its context and hands the message to the
// member handler; the slot's result is not used.
#define AS_FORWARD(slot, handler) \
    bool CASClient::slot(int status, void* message, void* context) \
    { \
        static_cast<CASClient*>(context)->handler(status, message); \
        return true; \
    }

// Written by hand because this slot receives a code and no message, which does not fit the macro.
// The context must be the CASClient pointer itself, since the cast from void* cannot check it.
bool CASClient::AS_CommServConnetCallback(int code, void* context)
{
    static_cast<CASClient*>(context)->ASRunCommServConnect(code);
    return true;
}
AS_FORWARD(AS_CommServGetRepositoryCallback, ASRunGetRepositoryTree)
AS_FORWARD(AS_CommServGetNavigCallback, ASRunGetNavigTree)
AS_FORWARD(AS_CommServGetConfigCallback, ASRunGetConfigTree)
AS_FORWARD(AS_CommServGetObjectCallback, ASRunDeviceFuncs)
AS_FORWARD(AS_CommServStatCallback, ASRunServStatReport)
AS_FORWARD(AS_CommServEnterCallback, ASRunCommServEnter)
AS_FORWARD(AS_CommServGetWorkConfigSetCallback, ASRunGetWorkConfigSetTree)
AS_FORWARD(AS_CommRunAccessCallback, ASRunAccess)
AS_FORWARD(AS_CommServPTCModeCallback, ASRunPTCModeReport)
AS_FORWARD(AS_StateServerCallback, ASStateServerReport)

#undef AS_FORWARD

bool CASClient::AS_ExportCallback(int status, void* message, long fileSize, std::string filePath, void* context)
{
    // The path is passed along by move, up to the registered callback.
    static_cast<CASClient*>(context)->AExportReport(status, message, fileSize, std::move(filePath));
    return true;
}

// --- connection events and server errors -------------------------------------

void CASClient::ASRunCommServConnect(int code) { ReportEvent(code); }

void CASClient::ProcErrFromServer(int status) { ASRunCommServConnect(mirel::ServerStatusEvent(status)); }

void CASClient::ReportProtocolError()
{
    // Reports through the connect callback and leaves the connection state as it is.
    ASRunCommServConnect(mirel::kCodeProtocolError);
}

// --- log-in and log-out ------------------------------------------------------

void CASClient::ASRunCommServEnter(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid)
        return;
    if (r.header.command() == 0) {
        const auto reg = Get(&AdminCallbacks::login);
        if (!reg.function)
            return;
        // The echo of the request is variable: user and password lengths
        // place the result; all of it must have arrived.
        if (!r.Has(0, 12)) {
            ReportProtocolError();
            return;
        }
        const uint64_t resultAt = 12 + uint64_t(r.U32(4)) + uint64_t(r.U32(8));
        if (!r.Has(resultAt, 4 + sizeof(_ACS_USER_PERMISSION_UTF8) + sizeof(_ServerStateAS))) {
            ReportProtocolError();
            return;
        }
        const unsigned result = r.U32(resultAt);
        reg.function(0, result, r.At<_ACS_USER_PERMISSION_UTF8>(resultAt + 4),
                     r.At<_ServerStateAS>(resultAt + 4 + sizeof(_ACS_USER_PERMISSION_UTF8)), reg.userData);
    } else if (r.header.command() == 1) {
        const auto reg = Get(&AdminCallbacks::logout);
        if (reg.function)
            reg.function(0, reg.userData);
    }
}

// --- navigator and working set -------------------------------------------------

void CASClient::ASRunGetNavigTree(int status, void* message)
{
    Registration<NavigatorCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::navigator, message, reg, r))
        return;
    const unsigned command = r.header.command();
    const NavigatorLayout layout = LayoutOf(command);

    _NavigHeaderASbyUTF8 summary = SummaryOf(message);
    size_t echoSize = 0;
    if (void* field = EchoField(summary, layout.echo, echoSize)) {
        const uint64_t n = echoSize < r.size ? echoSize : r.size;
        std::memcpy(field, r.payload, static_cast<size_t>(n));
        summary.requestResult = r.U32(0);
    } else if (command == 1) {
        // The add-project reply carries its result as the message's last u32.
        if (r.size < 4) {
            ReportProtocolError();
            return;
        }
        summary.requestResult = r.U32(r.size - 4);
    }

    if (command >= 41 && command <= 44) {
        const AdminCallbacks::CfgSet lists = Get(&AdminCallbacks::cfgSet);
        const CfgSetCallback callback = command <= 42 ? lists.log : lists.notify;
        void* const userData = lists.userData;
        if (!callback)
            return;
        unsigned length = 0;
        unsigned char* text = nullptr;
        if (r.size > kAddressTextMinLength) {
            length = static_cast<unsigned>(r.size - kAddressTextOffset);
            text = r.At<unsigned char>(kAddressTextOffset);
            // Whatever the server sent, the text the callback sees ends in a
            // NUL inside the buffer (not counted in length).
            auto* buffer = static_cast<CMIRELBuffer*>(message);
            const char nul = 0;
            if (text[length - 1] != 0) {
                if (!buffer->push(&nul, 1)) {
                    ReportProtocolError();
                    return;
                }
                text = buffer->data() + kPacketHeaderSize + kAddressTextOffset;
            }
        }
        callback(&summary.navId, length, text, userData);
        return;
    }

    DeliverTree(*this, reg.function, reg.userData, message, layout.treeStart, static_cast<int>(r.header.status),
                summary);
}

void CASClient::ASRunGetWorkConfigSetTree(int status, void* message)
{
    Registration<NavigatorCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::workConfigSet, message, reg, r))
        return;
    _NavigHeaderASbyUTF8 summary = SummaryOf(message);
    DeliverTree(*this, reg.function, reg.userData, message, kPacketHeaderSize, static_cast<int>(r.header.status),
                summary);
}

void CASClient::ASRunGetRepositoryTree(int status, void* message)
{
    Registration<RepositoryCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::repository, message, reg, r))
        return;
    const int count = static_cast<int>(r.size / sizeof(_REPOSITORY_NODE));
    reg.function(static_cast<int>(r.header.status), r.At<_REPOSITORY_NODE>(0), count, reg.userData);
}

// --- configurations and units ------------------------------------------------

void CASClient::ASRunGetConfigTree(int status, void* message)
{
    Registration<AdminNameSpaceCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::nameSpace, message, reg, r) || r.header.command() != 10)
        return;
    const uint64_t p = r.size;
    if (p < kNamePayloadMin)
        return;
    unsigned char* name = nullptr;
    _NS_CONFIG_NODE_UTF8* nodes = nullptr;
    int count = 0;
    if (p >= kNamePayloadWithName)
        name = r.At<unsigned char>(kNamePayloadMin);
    if (p >= kNamePayloadWithNodes) {
        nodes = r.At<_NS_CONFIG_NODE_UTF8>(kNamePayloadWithName);
        count = static_cast<int>((p - kNamePayloadWithName) / sizeof(_NS_CONFIG_NODE_UTF8));
    }
    reg.function(static_cast<int>(r.header.status), r.At<_NavigIdGUID>(0), name, nodes, count, reg.userData);
}

void CASClient::ASRunDeviceFuncs(int status, void* message)
{
    Registration<DevicesStateCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::devicesState, message, reg, r) || r.header.group() != 1)
        return;
    const unsigned command = r.header.command();
    const unsigned long param = static_cast<unsigned long>(r.header.param);
    if (command == 0 || command == 4) {
        if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib")) {
            char line[128];
            const int n = std::snprintf(line, sizeof line, "Call admin-client get-state with command %d and size %d / %zu",
                                        static_cast<int>(command), static_cast<int>(r.size), sizeof(_DEVICE_STATE));
            log->SaveMessage(-1, "callback", n > 0 && size_t(n) < sizeof line ? line : "Format error for log");
        }
        if (r.size % sizeof(_DEVICE_STATE) == 0)
            reg.function(static_cast<int>(r.header.status), r.At<_DEVICE_STATE>(0),
                         static_cast<int>(r.size / sizeof(_DEVICE_STATE)), param, reg.userData);
        else
            reg.function(-1, nullptr, 0, param, reg.userData);
    } else if (command == 5) {
        const auto set = Get(&AdminCallbacks::deviceSetStateOn);
        if (!set.function)
            return;
        if (r.size + kPacketHeaderSize == kUnitReplySize)
            set.function(static_cast<int>(r.header.status), r.U32(16), r.U32(20), r.U32(28), (r.U32(24) & 1) != 0,
                         param, set.userData);
        else
            set.function(-1, 0, 0, 0, false, param, set.userData);
    }
}

void CASClient::ASRunServStatReport(int status, void* message)
{
    Registration<SessionListCallback> reg;
    Reply r;
    if (!OpenReply(status, &AdminCallbacks::sessionList, message, reg, r) || r.size < 4)
        return;
    const unsigned count = r.U32(0);
    // The record size is not fixed here, but every record takes at least a
    // byte: a count beyond the bytes that follow cannot be true.
    if (count > r.size - 4) {
        ReportProtocolError();
        return;
    }
    reg.function(static_cast<int>(r.header.status), count,
                 count != 0 ? r.At<_ACS_SESSION_DATA_UTF8>(4) : nullptr, reg.userData);
}

void CASClient::ASRunPTCModeReport(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    const auto reg = Get(&AdminCallbacks::ptcMode);
    if (!r.valid || !reg.function)
        return;
    _PTC_MODE_STATE state;
    std::memset(&state, 0, sizeof state);
    state.code = kPtcNoState;
    if (r.size == kPtcReplyLength)
        std::memcpy(&state, r.payload + 40, sizeof state);
    reg.function(&state, static_cast<unsigned long>(r.header.param), reg.userData);
}

void CASClient::ASStateServerReport(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid)
        return;
    const unsigned command = r.header.command();
    if (command == 5) {
        const auto reg = Get(&AdminCallbacks::serverState);
        if (!reg.function || !reg.userData)
            return;
        _ServerStateAS state;
        std::memset(&state, 0, sizeof state);
        if (r.size == sizeof state)
            std::memcpy(&state, r.payload, sizeof state);
        reg.function(status, &state, reg.userData);
    } else if (command >= 7 && command <= 9) {
        const auto reg = Get(&AdminCallbacks::needUpdate);
        if (reg.function && reg.userData)
            reg.function(status, command, reg.userData);
    }
}

// --- access management ---------------------------------------------------------

void CASClient::ASRunAccess(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid || r.header.group() != 5) {
        ReportProtocolError();
        return;
    }
    const unsigned command = r.header.command();
    // Stays false for commands other than 2, 3 and 4, so an unknown command ends as a protocol
    // error, just like a reply that does not fit.
    bool ok = false;
    if (command == 2 || command == 3)
        ok = ASReadAccessReturn(message, static_cast<unsigned long>(r.header.param), message);
    else if (command == 4)
        ok = ASRecordAccessReturn(message, static_cast<unsigned long>(r.header.param), message);
    if (!ok)
        ReportProtocolError();
}

bool CASClient::ASReadAccessReturn(void* message, unsigned long, void*)
{
    const Reply r(message);
    if (!r.valid || !r.Has(0, kAccessRecordSize))
        return false;
    const int status = static_cast<int>(r.header.status);
    _CurAccessRequest request;
    std::memcpy(&request, r.payload, sizeof request);

    switch (request.kind) {
    case 0:
    case 1: {
        const auto reg = Get(&AdminCallbacks::openAccessMng);
        if (reg.function && reg.userData)
            reg.function(static_cast<unsigned>(status), &request, request.p1 != 0, reg.userData);
        return true;
    }
    case 2: {
        const uint64_t count = request.p1;
        if (!r.Has(kAccessRecordSize, count * sizeof(_ACS_USER_DATA_UTF8)))
            return false;
        const auto reg = Get(&AdminCallbacks::userList);
        if (reg.function)
            reg.function(status, request.p2, request.p1,
                         count ? r.At<_ACS_USER_DATA_UTF8>(kAccessRecordSize) : nullptr, reg.userData);
        return true;
    }
    case 3: {
        using Head = AccessProfilesReplyHead;
        constexpr uint64_t kHead = sizeof(Head);
        if (!r.Has(0, kHead))
            return false;
        const uint64_t persons = r.U32(offsetof(Head, personCount)), users = r.U32(offsetof(Head, userCount));
        const uint64_t personBytes = persons * sizeof(_ACS_PERSONE_DATA);
        if (!r.Has(kHead, personBytes + users * sizeof(_ACS_USER_DATA)))
            return false;
        const auto reg = Get(&AdminCallbacks::userProfilesList);
        if (reg.function)
            reg.function(status, r.U32(offsetof(Head, value1)), r.U32(offsetof(Head, value2)),
                         static_cast<unsigned>(persons), static_cast<unsigned>(users),
                         persons ? r.At<_ACS_PERSONE_DATA>(kHead) : nullptr,
                         users ? r.At<_ACS_USER_DATA>(kHead + personBytes) : nullptr, reg.userData);
        return true;
    }
    case 6: {
        using Head = AccessListsReplyHead;
        constexpr uint64_t kHead = sizeof(Head);
        if (!r.Has(0, kHead))
            return false;
        const uint64_t users = r.U32(offsetof(Head, userCount)), groups = r.U32(offsetof(Head, groupCount)),
                       refs = r.U32(offsetof(Head, refCount));
        const uint64_t userBytes = users * sizeof(_ACS_USER_DATA);
        const uint64_t groupBytes = groups * sizeof(_ACS_GROUP_DATA);
        if (!r.Has(kHead, userBytes + groupBytes + refs * sizeof(_ACS_USERREF_DATA)))
            return false;
        const auto reg = Get(&AdminCallbacks::accessList);
        if (reg.function)
            reg.function(status, r.U32(offsetof(Head, value1)), r.U32(offsetof(Head, value2)),
                         static_cast<unsigned>(users), static_cast<unsigned>(groups),
                         static_cast<unsigned>(refs), users ? r.At<_ACS_USER_DATA>(kHead) : nullptr,
                         groups ? r.At<_ACS_GROUP_DATA>(kHead + userBytes) : nullptr,
                         refs ? r.At<_ACS_USERREF_DATA>(kHead + userBytes + groupBytes) : nullptr, reg.userData);
        return true;
    }
    default:
        return true;
    }
}

bool CASClient::ASRecordAccessReturn(void* message, unsigned long, void*)
{
    const Reply r(message);
    if (!r.valid || !r.Has(0, kAccessRecordSize))
        return false;
    auto* request = r.At<_CurAccessRequest>(0);
    const uint32_t kind = r.U32(offsetof(_CurAccessRequest, kind));
    const uint32_t p1 = r.U32(offsetof(_CurAccessRequest, p1)), p3 = r.U32(offsetof(_CurAccessRequest, p3));
    if (kind == 2) {
        if (!r.Has(kAccessRecordSize, uint64_t(p1) * sizeof(_ACS_USER_DATA_UTF8)))
            return false;
        const auto reg = Get(&AdminCallbacks::saveUserList);
        if (reg.function)
            reg.function(request, p1 ? r.At<_ACS_USER_DATA_UTF8>(kAccessRecordSize) : nullptr, reg.userData);
    } else if (kind == 7) {
        const uint64_t groupBytes = uint64_t(p1) * sizeof(_ACS_GROUP_DATA);
        if (!r.Has(kAccessRecordSize, groupBytes + uint64_t(p3) * sizeof(_ACS_USERREF_DATA)))
            return false;
        const auto reg = Get(&AdminCallbacks::saveGroupAndRefLists);
        if (reg.function)
            reg.function(request, p1 ? r.At<_ACS_GROUP_DATA>(kAccessRecordSize) : nullptr,
                         p3 ? r.At<_ACS_USERREF_DATA>(kAccessRecordSize + groupBytes) : nullptr, reg.userData);
    }
    return true;
}

bool CASClient::ASCloseAccessReturn(void* message, void*)
{
    const Reply r(message);
    if (!r.valid || !r.Has(0, kAccessRecordSize))
        return false;
    const auto reg = Get(&AdminCallbacks::closeAccessMng);
    if (reg.function && reg.userData) {
        _CurAccessRequest request;
        std::memcpy(&request, r.payload, sizeof request);
        reg.function(r.header.status, &request, reg.userData);
    }
    return true;
}

// --- zip export ------------------------------------------------------------------

void CASClient::AExportReport(int status, void* message, long, std::string filePath)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid)
        return;
    const unsigned command = r.header.command();
    if (command != 50 && command != 51)
        return;
    if (!r.Has(0, kExportMinPayload)) {
        ReportProtocolError();
        return;
    }
    const auto reg = Get(command == 50 ? &AdminCallbacks::exportCfg : &AdminCallbacks::exportCfgSet);
    if (!reg.function || !reg.userData)
        return;
    reg.function(r.At<_NavigIdGUIDEX>(0), static_cast<long>(r.U64(28)), std::move(filePath),
                 static_cast<unsigned long>(r.header.param), reg.userData);
}
