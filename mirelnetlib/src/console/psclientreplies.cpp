// CPSClient: the handlers of the eight session slots. Each runs on the
// receive thread, checks every count and length against the bytes that
// arrived, and calls at most one callback, without a lock held.
#include "psclient.h"

#include <cstdio>
#include <cstring>

#include "FileLogger.h"
#include "replyreader.h"
#include "sharedanswers.h"

namespace {

using Reply = mirel::ReplyReader;

constexpr uint32_t kSoundHeadSize = sizeof(HEADERPSOUND);
constexpr unsigned kLastUnitCommand = 17;
constexpr unsigned kFirstTunePart = 12;
constexpr unsigned kLastTunePart = 16;

void LogCallback(const char* format, int a, int b = 0, size_t c = 0)
{
    if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib")) {
        char line[128];
        const int n = std::snprintf(line, sizeof line, format, a, b, c);
        log->SaveMessage(-1, "callback", n > 0 && size_t(n) < sizeof line ? line : "Format error for log");
    }
}

using mirel::ClampCount;

}  // namespace

// --- thunks ------------------------------------------------------------------

bool CPSClient::MS_CommServConnetCallback(int code, void* context)
{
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
        const mirel::RecordRun sets = mirel::RecordsAfter(r, 0, sizeof(_CONFIG_LIST_UTF8));
        reg.function(status, reinterpret_cast<_CONFIG_LIST_UTF8*>(sets.first), ClampCount(sets.count), requestId,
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
        const mirel::RecordRun nodes = mirel::RecordsAfter(r, kNameSpaceNodesOffset, sizeof(_NS_CONFIG_NODE_UTF8));
        LogCallback("Call m_ConfigTreeFunc with result %d", status);
        reg.function(status, name, reinterpret_cast<_NS_CONFIG_NODE_UTF8*>(nodes.first), ClampCount(nodes.count),
                     requestId, reg.userData);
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
    _PTC_MODE_STATE state = mirel::ReadPtcState(r, 0);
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
        if (!reg.function)
            return;
        // The echo is variable: its two lengths place the result, and the
        // result and the rights record must have arrived whole. An answer
        // too short for the echo's words is dropped.
        mirel::LoginAnswer a;
        const mirel::LoginRead read = mirel::ReadLoginAnswer(r, 0, a);
        if (read == mirel::LoginRead::NoEcho)
            return;
        if (read != mirel::LoginRead::Ok) {
            MSRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        reg.function(0, a.result, a.permission, static_cast<unsigned long>(r.header.param), reg.userData);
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

// A unit answer as its row reads it: the unit block (zero when the answer
// has none), the data after it, and the records the row's rule counted.
struct CPSClient::UnitAnswer {
    int status = 0;
    unsigned command = 0;
    unsigned long id = 0;
    _CurUnitRequest block{};
    uint8_t* data = nullptr;   // after the block (after the header without one)
    uint64_t size = 0;         // bytes from data to the end of the message
    bool fits = false;         // the data has the shape the rule asks for
    uint8_t* records = nullptr;   // first record; null when there are none
    uint64_t count = 0;           // records (bytes for a run of bytes)
};

// How the records of an answer are counted (head: bytes before them).
enum class UnitCount {
    None,      // no records; fits always
    Exact,     // the data is exactly head bytes; one record of them
    Whole,     // whole records fill the data exactly, else it does not fit
    Floor,     // the records that fit after the head; fits when the head arrived
    Counted,   // after a head whose last word counts the bytes that follow,
               // held to those that arrived; fits when the head arrived
};

struct CPSClient::UnitAnswers {
    struct Row {
        unsigned command;
        bool block;         // the answer starts with the unit block
        UnitCount rule;
        uint32_t head;
        uint32_t record;
        void (*call)(CPSClient&, const UnitAnswer&);
    };
    static const Row kRows[];

    static const Row* Find(unsigned command)
    {
        for (const Row* row = kRows; row->call; ++row)
            if (row->command == command)
                return row;
        return nullptr;
    }

    static void Count(const Row& row, UnitAnswer& a)
    {
        const uint64_t head = row.head;
        switch (row.rule) {
        case UnitCount::None:
            a.fits = true;
            return;
        case UnitCount::Exact:
            a.fits = a.size == head;
            a.count = a.fits && head > 0 ? 1 : 0;
            break;
        case UnitCount::Whole: {
            const int64_t n = mirel::WholeRecords(a.size, row.record);
            a.fits = n >= 0;
            a.count = a.fits ? uint64_t(n) : 0;
            break;
        }
        case UnitCount::Floor:
            a.fits = a.size >= head;
            a.count = a.fits ? (a.size - head) / row.record : 0;
            break;
        case UnitCount::Counted: {
            a.fits = a.size >= head;
            if (!a.fits)
                break;
            uint32_t claimed;
            std::memcpy(&claimed, a.data + head - 4, sizeof claimed);
            a.count = claimed < a.size - head ? claimed : a.size - head;
            break;
        }
        }
        if (a.count > 0)
            a.records = row.rule == UnitCount::Exact ? a.data : a.data + head;
    }

    static uint32_t Word(const UnitAnswer& a, unsigned i)
    {
        uint32_t w;
        std::memcpy(&w, a.data + 4 * i, sizeof w);
        return w;
    }

    // --- the calls: registration, then the callback with what the row read

    // A unit reply no request asks for: its unit block is checked, nothing
    // is called.
    static void Nothing(CPSClient&, const UnitAnswer&) {}

    static void DevicesState(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::devicesState);
        if (!reg.function)
            return;
        LogCallback("Call psclient get-state with command %d and size %d / %zu", int(a.command), ClampCount(a.size),
                    sizeof(_DEVICE_STATE));
        if (!a.fits)
            reg.function(-1, nullptr, 0, a.id, reg.userData);
        else
            reg.function(a.status, reinterpret_cast<_DEVICE_STATE*>(a.records), ClampCount(a.count), a.id,
                         reg.userData);
    }

    static void Tune(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::tuneController);
        const _CurUnitRequest& b = a.block;
        if (!reg.function || b.value2 < kFirstTunePart || b.value2 > kLastTunePart)
            return;
        reg.function(a.status, b.unitType, b.unitNumber, b.value1, reinterpret_cast<_TuneController*>(a.records),
                     a.id, reg.userData);
    }

    static void SetState(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::deviceSetState);
        if (!reg.function)
            return;
        const mirel::UnitSwitch u = mirel::UnitSwitchOf(a.block);
        reg.function(a.status, u.unitType, u.unitNumber, u.base, u.on, a.id, reg.userData);
    }

    static void Firmware(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(a.command == 7 ? &PultCallbacks::firmwareUploadCtrl : &PultCallbacks::firmwareInfoCtrl);
        if (!reg.function)
            return;
        // The five words must all have arrived; the text count is held to
        // the bytes that follow them.
        if (!a.fits) {
            reg.function(a.status, kRetCodeNoResult, 0, 0, 0, 0, nullptr, a.id, reg.userData);
            return;
        }
        const uint32_t code = Word(a, 0);
        if (a.command == 9 && code != 0) {
            reg.function(a.status, code, 0, 0, 0, 0, nullptr, a.id, reg.userData);
            return;
        }
        reg.function(a.status, code, Word(a, 1), Word(a, 2), Word(a, 3), static_cast<uint32_t>(a.count),
                     reinterpret_cast<char*>(a.records), a.id, reg.userData);
    }

    static void UploadComplete(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::uploadFWComplete);
        if (!reg.function)
            return;
        if (!a.fits)
            reg.function(-1, nullptr, 0, a.id, reg.userData);
        else
            reg.function(a.status, reinterpret_cast<_UPLOAD_FW_RESULT*>(a.records), ClampCount(a.count), a.id,
                         reg.userData);
    }

    static void Listen(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::listenOnUnit);
        const _CurUnitRequest& b = a.block;
        if (reg.function)
            reg.function(a.status, b.retCode, b.unitType, b.unitNumber, b.value2, b.dataLength != 0, b.value1 != 0,
                         a.id, reg.userData);
    }

    static void RadioTest(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::makeRadioTest);
        if (!reg.function)
            return;
        const _CurUnitRequest& b = a.block;
        const bool test = a.command == 12;
        if (a.fits)
            reg.function(a.status, b.retCode, b.unitType, b.unitNumber, b.value2, test, (b.value1 & 1) != 0,
                         (b.value1 & 2) != 0, static_cast<int>(b.dataLength), static_cast<int>(b.value3), a.id,
                         reg.userData);
        else
            reg.function(a.status, kRetCodeNoResult, 0, 0, 0, test, false, false, 0, 0, a.id, reg.userData);
    }

    static void LoadSubWS(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::loadSubWS);
        if (!reg.function || !a.fits)
            return;
        _CurUnitRequest block = a.block;
        reg.function(&block, reinterpret_cast<_ConfigNameMS_UTF8*>(a.data),
                     reinterpret_cast<_NS_CONFIG_NODE_UTF8*>(a.records), ClampCount(a.count), a.id, reg.userData);
    }

    static void OnOffByList(CPSClient& c, const UnitAnswer& a)
    {
        const auto reg = c.Get(&PultCallbacks::onOffDevicesByList);
        if (reg.function)
            reg.function(static_cast<int>(a.block.retCode), reinterpret_cast<_DEVICE_STATE_ONOFF*>(a.records),
                         ClampCount(a.count), a.id, reg.userData);
    }

    static void NetState(CPSClient& c, const UnitAnswer& a)
    {
        // Whole records or nothing; an empty list is a list.
        const auto reg = c.Get(&PultCallbacks::devicesNetState);
        if (!reg.function)
            return;
        if (!a.fits)
            reg.function(-1, nullptr, 0, reg.userData);
        else
            reg.function(a.status, reinterpret_cast<_NETSTATE*>(a.records), ClampCount(a.count), reg.userData);
    }

    static void Connections(CPSClient& c, const UnitAnswer& a)
    {
        // The header record must be whole; the rows are what follows it.
        const auto reg = c.Get(&PultCallbacks::listConnectionsStates);
        if (!reg.function)
            return;
        if (!a.fits) {
            reg.function(-1, nullptr, 0, nullptr, a.id, reg.userData);
            return;
        }
        reg.function(a.status, reinterpret_cast<_TARVIK_HEADER_CONNECTIONS_TREE*>(a.data),
                     static_cast<unsigned>(a.count), reinterpret_cast<_TARVIK_ONE_CONNECTIONS_TAB*>(a.records), a.id,
                     reg.userData);
    }
};

const CPSClient::UnitAnswers::Row CPSClient::UnitAnswers::kRows[] = {
    // command, unit block, rule, head, record size, call
    {0, true, UnitCount::Whole, 0, sizeof(_DEVICE_STATE), &DevicesState},
    {4, true, UnitCount::Whole, 0, sizeof(_DEVICE_STATE), &DevicesState},
    {1, true, UnitCount::Exact, sizeof(_TuneController), 0, &Tune},
    {6, true, UnitCount::Exact, sizeof(_TuneController), 0, &Tune},
    {3, true, UnitCount::None, 0, 0, &Nothing},
    {5, true, UnitCount::None, 0, 0, &SetState},
    {7, true, UnitCount::Counted, kFirmwareReplyHead, 1, &Firmware},
    {9, true, UnitCount::Counted, kFirmwareReplyHead, 1, &Firmware},
    {10, true, UnitCount::Whole, 0, sizeof(_UPLOAD_FW_RESULT), &UploadComplete},
    {11, true, UnitCount::None, 0, 0, &Listen},
    {12, true, UnitCount::Exact, 0, 0, &RadioTest},
    {13, true, UnitCount::Exact, 0, 0, &RadioTest},
    // One node after the name block is a node too.
    {14, true, UnitCount::Floor, kConfigNameSize, sizeof(_NS_CONFIG_NODE_UTF8), &LoadSubWS},
    {15, true, UnitCount::Floor, 0, sizeof(_DEVICE_STATE_ONOFF), &OnOffByList},
    // The network states carry their records right after the header.
    {16, false, UnitCount::Whole, 0, sizeof(_NETSTATE), &NetState},
    {17, true, UnitCount::Floor, sizeof(_TARVIK_HEADER_CONNECTIONS_TREE), 1, &Connections},
    {0, false, UnitCount::None, 0, 0, nullptr},
};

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
    const UnitAnswers::Row* row = UnitAnswers::Find(command);
    if (!row)
        return;
    UnitAnswer a;
    a.status = status;
    a.command = command;
    a.id = static_cast<unsigned long>(r.header.param);
    a.data = r.payload;
    a.size = r.size;
    if (row->block) {
        if (!r.Copy(0, a.block)) {
            MSRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        a.data += kUnitBlockSize;
        a.size -= kUnitBlockSize;
    }
    UnitAnswers::Count(*row, a);
    row->call(*this, a);
}
