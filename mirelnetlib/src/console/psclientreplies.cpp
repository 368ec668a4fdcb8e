// CPSClient: the handlers of the eight session slots. Each runs on the
// receive thread, checks every count and length against the bytes that
// arrived, and calls at most one callback, without a lock held.
#include "psclient.h"

#include <cstdio>
#include <cstring>

#include "FileLogger.h"
#include "replyreader.h"

namespace {

using Reply = mirel::ReplyReader;

// The sizes come from sizeof, so the struct definitions act as the wire format: a changed field or
// packing changes how replies are split into records.
constexpr uint32_t kDeviceStateSize = sizeof(_DEVICE_STATE);
constexpr uint32_t kNetStateSize = sizeof(_NETSTATE);
constexpr uint32_t kUploadResultSize = sizeof(_UPLOAD_FW_RESULT);
constexpr uint32_t kOnOffSize = sizeof(_DEVICE_STATE_ONOFF);
constexpr uint32_t kConfigListSize = sizeof(_CONFIG_LIST_UTF8);
constexpr uint32_t kNodeSize = sizeof(_NS_CONFIG_NODE_UTF8);
constexpr uint32_t kTuneSize = sizeof(_TuneController);
constexpr uint32_t kConnectionsHeadSize = sizeof(_TARVIK_HEADER_CONNECTIONS_TREE);
constexpr uint32_t kSoundHeadSize = sizeof(HEADERPSOUND);
// Unit commands above this are dropped before the switch, so a new command needs this limit raised
// as well as its own case.
constexpr unsigned kLastUnitCommand = 17;
constexpr unsigned kNetStateCommand = 16;
constexpr unsigned kFirstTunePart = 12;
constexpr unsigned kLastTunePart = 16;
// Log-in reply: the echo's three words, then after both texts the result
// and the rights record.
constexpr uint64_t kLoginEchoHead = 12;

// The format has to consume its arguments in the order int, int, size_t. Shorter formats are fine,
// since surplus arguments are ignored; a %zu in second place would not match.
void LogCallback(const char* format, int a, int b = 0, size_t c = 0)
{
    if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib")) {
        char line[128];
        const int n = std::snprintf(line, sizeof line, format, a, b, c);
        // snprintf returns the length the full text would have had, so a result of 128 or more
        // means it was cut; 127 still fits with its terminator.
        log->SaveMessage(-1, "callback", n > 0 && size_t(n) < sizeof line ? line : "Format error for log");
    }
}

// Records of fixed size filling the data exactly: a count, or -1 when the
// bytes are no whole number of records.
int64_t RecordCount(uint64_t bytes, uint32_t size)
{
    // No bytes give 0, an empty but valid list, which callers keep apart from -1. With records of
    // 24 bytes, 48 bytes give 2 and 50 give -1.
    return bytes % size == 0 ? static_cast<int64_t>(bytes / size) : -1;
}

int ClampCount(uint64_t n)
{
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

}  // namespace

// --- thunks ------------------------------------------------------------------

bool CPSClient::MS_CommServConnetCallback(int code, void* context)
{
    // The context must be a CPSClient pointer turned into void*, since the cast back is unchecked.
    // With a null context the event is dropped and the thunk still returns true, as do the other
    // thunks.
    if (context)
        static_cast<CPSClient*>(context)->MSRunCommServConnect(code);
    return true;
}

bool CPSClient::MS_CommServGetNavigCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunGetNavigTree(status, message);
    return true;
}

bool CPSClient::MS_CommServGetConfigCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunGetConfigTree(status, message);
    return true;
}

bool CPSClient::MS_CommServGetObjectCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunDeviceFuncs(status, message);
    return true;
}

bool CPSClient::MS_CommServEnterCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunCommServEnter(status, message);
    return true;
}

bool CPSClient::MS_CommServPTCModeCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunPTCModeReport(status, message);
    return true;
}

bool CPSClient::MS_CommServSoundCallback(int status, void* message, void* context)
{
    if (context)
        static_cast<CPSClient*>(context)->MSRunSoundReport(status, message);
    return true;
}

// --- connection events and server errors -------------------------------------

void CPSClient::MSRunCommServConnect(int code) { ReportEvent(code); }

void CPSClient::ProcErrFromServer(int status) { MSRunCommServConnect(mirel::ServerStatusEvent(status)); }

void CPSClient::MSRunGetNavigTree(int status, void*)
{
    // The console server sends nothing to this slot; only its errors count.
    ServerError(status);
}

// --- group 0: configuration sets, name space, current set --------------------

void CPSClient::MSRunGetConfigTree(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid || r.header.group() != 0)
        return;
    const unsigned long requestId = static_cast<unsigned long>(r.header.param);
    switch (r.header.command()) {
    case 0: {
        const auto reg = Get(&PultCallbacks::listConfigSet);
        if (!reg.function)
            return;
        const uint64_t count = r.size >= kConfigListSize ? r.size / kConfigListSize : 0;
        reg.function(status, count ? r.At<_CONFIG_LIST_UTF8>(0) : nullptr, ClampCount(count), requestId,
                     reg.userData);
        return;
    }
    case 1: {
        // A reply too short for its fixed part is broken: its words are not
        // taken from fewer than 16 bytes, and no node count is made up.
        if (r.Has(0, kNameSpaceWordsSize)) {
            std::lock_guard<std::mutex> lock(m_nameSpaceMutex);
            m_nameSpaceWord0 = r.U64(0);
            m_nameSpaceWord1 = r.U64(8);
        }
        if (!r.Has(0, kNameSpaceNodesOffset)) {
            MSRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        const auto reg = Get(&PultCallbacks::nameSpace);
        if (!reg.function)
            return;
        unsigned char name[kConfigNameSize];
        std::memcpy(name, r.payload + kNameSpaceWordsSize, sizeof name);
        const uint64_t count = (r.size - kNameSpaceNodesOffset) / kNodeSize;
        LogCallback("Call m_ConfigTreeFunc with result %d", status);
        reg.function(status, name, count ? r.At<_NS_CONFIG_NODE_UTF8>(kNameSpaceNodesOffset) : nullptr,
                     ClampCount(count), requestId, reg.userData);
        return;
    }
    case 4: {
        const auto reg = Get(&PultCallbacks::setCurConfig);
        if (!reg.function)
            return;
        const RetCodeTypeSetCurCfg result = r.size == kSetCurReplyLength ? r.U32(16) : kSetCurNoResult;
        reg.function(result, requestId, reg.userData);
        return;
    }
    default:
        return;
    }
}

// --- group 0 commands 2, 3: PTC edit and view mode ----------------------------

void CPSClient::MSRunPTCModeReport(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    const auto reg = Get(&PultCallbacks::ptcMode);
    if (!r.valid || !reg.function)
        return;
    _PTC_MODE_STATE state{};
    state.code = kRetCodeNoResult;
    if (r.size == kPtcStateSize)
        std::memcpy(&state, r.payload, sizeof state);
    reg.function(&state, static_cast<unsigned long>(r.header.param), reg.userData);
}

// --- group 5: log-in and log-out -------------------------------------------------

void CPSClient::MSRunCommServEnter(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    if (!r.valid)
        return;
    if (r.header.command() == 0) {
        const auto reg = Get(&PultCallbacks::login);
        if (!reg.function || !r.Has(0, kLoginEchoHead))
            return;
        // The echo is variable: its two lengths place the result, and the
        // result and the rights record must have arrived whole.
        const uint64_t resultAt = kLoginEchoHead + uint64_t(r.U32(4)) + uint64_t(r.U32(8));
        if (!r.Has(resultAt, 4 + sizeof(_ACS_USER_PERMISSION_UTF8))) {
            MSRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        reg.function(0, r.U32(resultAt), r.At<_ACS_USER_PERMISSION_UTF8>(resultAt + 4),
                     static_cast<unsigned long>(r.header.param), reg.userData);
    } else if (r.header.command() == 1) {
        const auto reg = Get(&PultCallbacks::logout);
        if (reg.function)
            reg.function(0, reg.userData);
    }
}

// --- group 2: sound --------------------------------------------------------------

void CPSClient::MSRunSoundReport(int status, void* message)
{
    if (ServerError(status))
        return;
    const Reply r(message);
    const auto reg = Get(&PultCallbacks::soundRecieve);
    if (!r.valid || !reg.function || !r.Has(0, kSoundHeadSize))
        return;
    HEADERPSOUND head;
    std::memcpy(&head, r.payload, sizeof head);
    const uint64_t dataLength = head.dataLength;
    if (r.size != kSoundHeadSize + dataLength)
        return;
    reg.function(status, &head, r.At<char>(kSoundHeadSize), reg.userData);
}

// --- group 1: units --------------------------------------------------------------

void CPSClient::MSRunDeviceFuncs(int status, void* message)
{
    const Reply r(message);
    if (!r.valid) {
        MSRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    if (r.header.group() != 1)
        return;
    const unsigned command = r.header.command();
    if (command > kLastUnitCommand)
        return;
    if (command == 2 || command == 8) {
        // Nothing here (2 is the file reply, whose slot status only tells a
        // short reply); a refusal in its header still counts.
        ServerError(static_cast<int>(r.header.status));
        return;
    }
    if (ServerError(status))
        return;
    const unsigned long id = static_cast<unsigned long>(r.header.param);

    if (command == kNetStateCommand) {
        // No unit block: whole records or nothing; an empty list is a list.
        const auto reg = Get(&PultCallbacks::devicesNetState);
        if (!reg.function)
            return;
        const int64_t count = RecordCount(r.size, kNetStateSize);
        if (count < 0)
            reg.function(-1, nullptr, 0, reg.userData);
        else
            reg.function(status, count ? r.At<_NETSTATE>(0) : nullptr, ClampCount(uint64_t(count)), reg.userData);
        return;
    }

    if (!r.Has(0, kUnitBlockSize)) {
        MSRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    _CurUnitRequest b;
    std::memcpy(&b, r.payload, sizeof b);
    const uint64_t p = r.size - kUnitBlockSize;
    auto data = [&r](uint64_t offset = 0) { return r.payload + kUnitBlockSize + offset; };

    switch (command) {
    case 0:
    case 4: {
        const auto reg = Get(&PultCallbacks::devicesState);
        if (!reg.function)
            return;
        LogCallback("Call psclient get-state with command %d and size %d / %zu", int(command), ClampCount(p),
                    kDeviceStateSize);
        const int64_t count = RecordCount(p, kDeviceStateSize);
        if (count < 0)
            reg.function(-1, nullptr, 0, id, reg.userData);
        else
            reg.function(status, count ? reinterpret_cast<_DEVICE_STATE*>(data()) : nullptr,
                         ClampCount(uint64_t(count)), id, reg.userData);
        return;
    }
    case 1:
    case 6: {
        const auto reg = Get(&PultCallbacks::tuneController);
        if (!reg.function || b.value2 < kFirstTunePart || b.value2 > kLastTunePart)
            return;
        reg.function(status, b.unitType, b.unitNumber, b.value1,
                     p == kTuneSize ? reinterpret_cast<_TuneController*>(data()) : nullptr, id, reg.userData);
        return;
    }
    case 5: {
        const auto reg = Get(&PultCallbacks::deviceSetState);
        if (reg.function)
            reg.function(status, b.unitType, b.unitNumber, b.value2, (b.value1 & 1) != 0, id, reg.userData);
        return;
    }
    case 7:
    case 9: {
        const auto reg = Get(command == 7 ? &PultCallbacks::firmwareUploadCtrl : &PultCallbacks::firmwareInfoCtrl);
        if (!reg.function)
            return;
        // The five words must all have arrived; the text count is held to
        // the bytes that follow them.
        if (p < kFirmwareReplyHead) {
            reg.function(status, kRetCodeNoResult, 0, 0, 0, 0, nullptr, id, reg.userData);
            return;
        }
        const uint32_t* w = reinterpret_cast<const uint32_t*>(data());
        uint32_t words[5];
        std::memcpy(words, w, sizeof words);
        if (command == 9 && words[0] != 0) {
            reg.function(status, words[0], 0, 0, 0, 0, nullptr, id, reg.userData);
            return;
        }
        const uint64_t room = p - kFirmwareReplyHead;
        const uint32_t count = words[4] > room ? static_cast<uint32_t>(room) : words[4];
        reg.function(status, words[0], words[1], words[2], words[3], count,
                     count ? reinterpret_cast<char*>(data(kFirmwareReplyHead)) : nullptr, id, reg.userData);
        return;
    }
    case 10: {
        const auto reg = Get(&PultCallbacks::uploadFWComplete);
        if (!reg.function)
            return;
        const int64_t count = RecordCount(p, kUploadResultSize);
        if (count < 0)
            reg.function(-1, nullptr, 0, id, reg.userData);
        else
            reg.function(status, count ? reinterpret_cast<_UPLOAD_FW_RESULT*>(data()) : nullptr,
                         ClampCount(uint64_t(count)), id, reg.userData);
        return;
    }
    case 11: {
        const auto reg = Get(&PultCallbacks::listenOnUnit);
        if (reg.function)
            reg.function(status, b.retCode, b.unitType, b.unitNumber, b.value2, b.dataLength != 0, b.value1 != 0,
                         id, reg.userData);
        return;
    }
    case 12:
    case 13: {
        const auto reg = Get(&PultCallbacks::makeRadioTest);
        if (!reg.function)
            return;
        const bool test = command == 12;
        if (p == 0)
            reg.function(status, b.retCode, b.unitType, b.unitNumber, b.value2, test, (b.value1 & 1) != 0,
                         (b.value1 & 2) != 0, static_cast<int>(b.dataLength), static_cast<int>(b.value3), id,
                         reg.userData);
        else
            reg.function(status, kRetCodeNoResult, 0, 0, 0, test, false, false, 0, 0, id, reg.userData);
        return;
    }
    case 14: {
        const auto reg = Get(&PultCallbacks::loadSubWS);
        if (!reg.function || p < kConfigNameSize)
            return;
        // One node after the name block is a node too.
        const uint64_t count = (p - kConfigNameSize) / kNodeSize;
        reg.function(&b, reinterpret_cast<_ConfigNameMS_UTF8*>(data()),
                     count ? reinterpret_cast<_NS_CONFIG_NODE_UTF8*>(data(kConfigNameSize)) : nullptr,
                     ClampCount(count), id, reg.userData);
        return;
    }
    case 15: {
        const auto reg = Get(&PultCallbacks::onOffDevicesByList);
        if (!reg.function)
            return;
        const uint64_t count = p / kOnOffSize;
        reg.function(static_cast<int>(b.retCode), count ? reinterpret_cast<_DEVICE_STATE_ONOFF*>(data()) : nullptr,
                     ClampCount(count), id, reg.userData);
        return;
    }
    case 17: {
        const auto reg = Get(&PultCallbacks::listConnectionsStates);
        if (!reg.function)
            return;
        // The header record must be whole; the rows are what follows it.
        if (p < kConnectionsHeadSize) {
            reg.function(-1, nullptr, 0, nullptr, id, reg.userData);
            return;
        }
        const uint64_t rowBytes = p - kConnectionsHeadSize;
        reg.function(status, reinterpret_cast<_TARVIK_HEADER_CONNECTIONS_TREE*>(data()),
                     static_cast<unsigned>(rowBytes),
                     rowBytes ? reinterpret_cast<_TARVIK_ONE_CONNECTIONS_TAB*>(data(kConnectionsHeadSize)) : nullptr,
                     id, reg.userData);
        return;
    }
    default:
        return;   // 3: a unit reply no request asks for; nothing here
    }
}
