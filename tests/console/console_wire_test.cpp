// The console client over loopback TCP against the test console server, each
// test on its own address: connecting and logging in through the C-style
// functions, every request's bytes as the server recorded them, both
// uploads (whole, refused, cut, against a server that stops reading, from a
// file that grows meanwhile) and the shutdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "console_fixture.h"
#include "mirelplatform.h"
#include "psclientextern.h"
#include "temp_dir.h"

namespace consoletest {
namespace {

const char kUser[] = "operator";
const char kPassword[] = "Oper1234";   // a test-server fixture, not a secret

// A connected, logged-in client that knows the name space.
class Connected {
public:
    // Registers the callbacks before connecting, so that the connect result is already recorded,
    // then waits for the reply of one step before taking the next. Any failure returns early and
    // leaves ok false. A constructor cannot use ASSERT to stop the test, so the test has to check
    // ok itself before it uses the client.
    explicit Connected(const std::string& host, const std::string& scenario = "console_default")
        : server(host, scenario)
    {
        if (!server.Ready())
            return;
        RegisterAll(client, &rec);
        Call call;
        if (!client.Connect2(host.c_str(), 5000, nullptr) || !rec.Wait("connect", call) || call.values[0] != 0)
            return;
        // A true return means no more than that the request was accepted; the outcome arrives
        // through the callback. For the log-in it is values[1] that must be 0, while for the
        // connect it is values[0].
        if (!client.Login(kUser, kPassword, 15000, 1) || !rec.Wait("login", call) || call.values[1] != 0)
            return;
        if (!client.RequestNameSpace(2) || !rec.Wait("namespace", call))
            return;
        // Moves the cursor past the calls of the set-up. A test that later waits for "connect"
        // then gets a new event, such as a lost connection, and not the successful connect
        // recorded here.
        seen = rec.Count();
        ok = true;
    }
    // Runs before the members are destroyed, so the session is told to end while the recorder and
    // the server still exist. It also runs after tests that have shut the client down or lost the
    // connection themselves.
    ~Connected() { client.Shutdown(0); }

    // The next call of that name.
    bool Next(const std::string& name, Call& out, Millis timeout = Millis(5000))
    {
        // One cursor serves all names, so a test has to wait for its calls in the order in which
        // it expects them.
        return rec.Wait(name, out, timeout, &seen);
    }

    // The declaration order matters: members are destroyed in reverse, so the client goes before
    // the recorder that its callbacks write to, and the recorder before the server.
    ConsoleServer server;
    Recorder rec;
    CPSClient client;
    bool ok = false;
    size_t seen = 0;
};

// The process id keeps test programs running side by side in one folder from sharing a file. The
// given name stays at the end because the firmware upload checks the ending of the path.
std::string TempPath(const std::string& name)
{
    return "console_test_" + std::to_string(Process_id()) + "_" + name;
}

// Returns the bytes written, for comparison with what the server recorded. The stream is closed on
// return, so the file has its full size before an upload opens it. An existing file of that name
// is replaced.
Bytes WriteFile(const std::string& path, size_t size, uint8_t seed = 3)
{
    Bytes content = mirel_test::Pattern(size, seed);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return content;
}

// The text can hold a terminating NUL as part of its length: "ERR_SOCKET_WRITE" has 16 characters
// and is compared as 17. Comparing with a plain literal would fail there, which is why the tests
// build such expectations with an explicit length.
std::string LastMessage(CPSClient& client)
{
    std::string text;
    client.GetLastOperationErroreMsg(text);
    return text;
}

// Builds the expected payload of a unit request: the fixed block, then the data. Mind the order of
// the arguments, dlen before v3. dlen is not worked out from data: the tune write passes 40 for
// its 40 bytes, while the sub-WS and on/off list requests carry data with dlen 0.
Bytes UnitPayload(uint32_t type, uint32_t number, uint32_t v1 = 0, uint32_t v2 = 0, uint32_t dlen = 0,
                  uint32_t v3 = 0, const Bytes& data = {})
{
    // The two leading words are those the client got with the name space and sends back in its
    // unit requests, which is why Connected asks for the name space before a test begins.
    _CurUnitRequest b{kWord0, kWord1, type, number, v1, v2, dlen, v3, 0};
    Bytes out(sizeof b + data.size());
    std::memcpy(out.data(), &b, sizeof b);
    // An empty vector may return a null pointer from data(), which memcpy must not be given even
    // for a length of 0.
    if (!data.empty())
        std::memcpy(out.data() + sizeof b, data.data(), data.size());
    return out;
}

TEST(ConsoleWire, ConnectLogInNameSpaceThroughTheFunctionSet)
{
    ConsoleServer server(Address(1));
    ASSERT_TRUE(server.Ready());
    // Nothing works before the client exists.
    EXPECT_FALSE(PConnectToMIRELByCharIP(Address(1).c_str(), 5000, nullptr));
    EXPECT_FALSE(PGetNameSpace(0));
    // Registering a callback needs the client too: it returns 0 here and 1 further down, once
    // PCreatePultClient has made one.
    EXPECT_EQ(PIniteCallbackConnect(nullptr, nullptr), 0);
    ASSERT_EQ(PCreatePultClient(), 1);
    Recorder rec;
    // Reaches the one global client that the C-style functions work on, so the recorder sees the
    // replies to requests made through those functions.
    g_pRemoteControlClient.With(false, [&](CPSClient& c) {
        RegisterAll(c, &rec);
        return true;
    });
    // Registers this callback through the C-style function itself. The lambda captures nothing, so
    // it converts to a plain function pointer, and the recorder comes in through the user pointer.
    EXPECT_EQ(PIniteCallbackSetPTCMode([](_PTC_MODE_STATE* s, unsigned long id, void* u) {
        R(u)->Add({"ptc", {s->code, s->editMode}, {}, id});
    }, &rec), 1);
    // This function takes a numeric address, so a host name is refused. The refusal must leave the
    // client usable, since the real connect follows on the same one.
    EXPECT_FALSE(PConnectToMIRELByCharIP("localhost", 5000, nullptr));
    ASSERT_TRUE(PConnectToMIRELByCharIP(Address(1).c_str(), 5000, nullptr));
    Call call;
    // Shared by the waits below, so that each search goes on from where the previous one ended.
    size_t from = 0;
    ASSERT_TRUE(rec.Wait("connect", call, Millis(5000), &from));
    EXPECT_EQ(call.values[0], 0);
    ASSERT_TRUE(PLogIn(kUser, kPassword, 15000, 3));
    ASSERT_TRUE(rec.Wait("login", call, Millis(5000), &from));
    EXPECT_EQ(call.values[1], 0);
    EXPECT_EQ(call.requestId, 3u);
    ASSERT_TRUE(PGetNameSpace(9));
    ASSERT_TRUE(rec.Wait("namespace", call, Millis(5000), &from));
    EXPECT_EQ(call.values[0], 0);
    EXPECT_EQ(call.values[1], 12);
    EXPECT_EQ(call.requestId, 9u);
    EXPECT_STREQ(reinterpret_cast<const char*>(call.data.data()), "Основной режим");
    // Has to come after the name-space reply: the request carries back the words received with it.
    ASSERT_TRUE(PGetDevicesState(5));
    ASSERT_TRUE(rec.Wait("devices", call, Millis(5000), &from));
    EXPECT_EQ(call.values[0], 0);   // the words of the name space were sent back
    EXPECT_EQ(call.values[1], 12);
    ASSERT_TRUE(PSetPTCModeEdit(11));
    ASSERT_TRUE(rec.Wait("ptc", call, Millis(5000), &from));
    EXPECT_EQ(call.values, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(call.requestId, 11u);
    // Closing joins the receive thread: nothing is called afterwards.
    PClosePultClient();
    // Counted after the close has returned. The pause that follows gives a late callback time to
    // show up as a higher count.
    const size_t after = rec.Count();
    EXPECT_FALSE(PGetNameSpace(0));
    std::this_thread::sleep_for(Millis(100));
    EXPECT_EQ(rec.Count(), after);
    // Group 3, command 1 is the shutdown message. Closing the client must send it once, with
    // parameter 0.
    const auto shutdowns = server.WaitRecords(3, 1);
    ASSERT_EQ(shutdowns.size(), 1u);
    EXPECT_EQ(shutdowns[0].param, 0u);
}

TEST(ConsoleFunctions, NothingWithoutAClientAndASecondCreateReplacesTheFirst)
{
    // Real objects for the calls that take pointers, so that a refusal comes from the absent
    // client and not from a null argument.
    _TuneController tune{};
    _DEVICE_STATE_ONOFF entry{};
    _ConfigNameMS_UTF8 name{};
    std::string text;
    char raw[24] = {};
    // Calls joined with || form one entry that passes only when all of them return false or 0. A
    // single success makes the entry true and fails the test.
    const std::function<bool()> calls[] = {
        [] { return PConnectToMIRELByHexIP(0x0100007F, 1000, nullptr); },
        [] { return PConnectToMIREL(1); },
        [] { return PDisconnectFromMIREL(1); },
        [] { return PShutdown(1); },
        [] { return PLogIn(kUser, kPassword, 0, 1); },
        [] { return PSendResetLogOutTimeSpane(); },
        [&] { return PSendRawCommand(raw, sizeof raw); },
        [] { return PGetNameSpace(1); },
        [] { return PGetDevicesState(1); },
        [] { return PGetListConfigSet(1); },
        [] { return PSetConfigAsCurrent(_GUID{}, 1); },
        [] { return PSetPTCModeEdit(1); },
        [] { return PSetPTCModeView(1); },
        [] { return PGetTuneController(18, 1, 3, 1); },
        [&] { return PSetTuneController(18, 1, 3, &tune, 1); },
        [] { return PSetStateOnController(18, 1, 3, 1); },
        [] { return PSetStateOffController(18, 1, 3, 1); },
        [] { return PSetStateOnWS(1, 1) || PSetStateOffWS(1, 1); },
        [] { return PSetStateOnCOC(1, 1) || PSetStateOffCOC(1, 1); },
        [] { return PSetStateOnDG(1, 1) || PSetStateOffDG(1, 1); },
        [] { return PSetStateOnServer(0x10, 1) || PSetStateOffServer(0x10, 1); },
        [] { return PGetFirmwareInfoController(18, 1, 3, 1); },
        [] { return PUploadController(18, 1, 3, "fw.bnm", false, 1); },
        [&] { return PGetLastOperationErroreMsg(text); },
        [] { return PSetListenOnWS(1, 1) || PSetListenOffWS(1, 1); },
        [] { return PSetListenOnController(18, 1, 3, 1) || PSetListenOffController(18, 1, 3, 1); },
        [] { return PMakeTestController(18, 1, 3, true, false, 0, 0, 1); },
        [&] { return PSendLoadSubWS(1, &name, 1); },
        [&] { return PSetOnOffByList(&entry, 1, 1); },
        [] { return PGetConnectionList(0x12, 0, 1); },
        [] { return PIniteCallbackLogIn(nullptr, nullptr) || PIniteCallbackMakeCurConfig(nullptr, nullptr) ||
                    PIniteCallbackSoundRecieve(nullptr, nullptr) || PIniteCallbackLoadSubWS(nullptr, nullptr); },
    };
    // The lambdas have no names, so the index in the message is what leads back to the failing
    // entry.
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i)
        EXPECT_FALSE(calls[i]()) << "function " << i;

    // A second create shuts the first client's session down and replaces it.
    ConsoleServer server(Address(13));
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(PCreatePultClient(), 1);
    Recorder rec;
    ASSERT_EQ(PIniteCallbackConnect([](int code, const char*, int, void* u) {
        R(u)->Add({"connect", {code}, {}, 0});
        return true;
    }, &rec), 1);
    ASSERT_TRUE(PConnectToMIRELByCharIP(Address(13).c_str(), 5000, nullptr));
    Call call;
    ASSERT_TRUE(rec.Wait("connect", call));
    ASSERT_EQ(PCreatePultClient(), 1);
    EXPECT_EQ(server.WaitRecords(3, 1).size(), 1u);
    // Taken after the second create, so any later call from the replaced client would show in the
    // comparison at the end.
    const size_t after = rec.Count();
    EXPECT_FALSE(PGetNameSpace(0));   // the new client is not connected
    EXPECT_TRUE(g_pRemoteControlClient.With(false, [](CPSClient& c) { return c.IsDisconnected(); }));
    // The global client outlives a test. Without this close, a later test that begins by expecting
    // no client would find this one.
    PClosePultClient();
    EXPECT_EQ(rec.Count(), after);
}

TEST(ConsoleWire, EveryRequestsBytes)
{
    Connected c(Address(2));
    ASSERT_TRUE(c.ok);
    CPSClient& p = c.client;
    _TuneController tune;
    // A fill of equal non-zero bytes makes a missing, shortened or cleared block visible in the
    // recorded payload.
    std::memset(&tune, 0x21, sizeof tune);
    _DEVICE_STATE_ONOFF list[3];
    std::memset(list, 0x42, sizeof list);
    _ConfigNameMS_UTF8 sub{};
    std::strcpy(sub.name, "Смена А");
    _GUID guid = Str2Uuid("{40000000-0000-4000-8000-000000000002}");
    // The first word is 9 on purpose: openBytes has zeros in its place, so the comparison shows
    // that the client clears the word and does not send the caller's value.
    _NavigIdGUID open{9, 1, 3, guid};
    // The sizes here and below are written as numbers and not as sizeof: 40 for the tune block, 36
    // for three entries of 12, then 226, 28 and 16. A structure whose layout changes no longer
    // matches the expected wire bytes.
    const Bytes tuneBytes(reinterpret_cast<uint8_t*>(&tune), reinterpret_cast<uint8_t*>(&tune) + 40);
    const Bytes listBytes(reinterpret_cast<uint8_t*>(list), reinterpret_cast<uint8_t*>(list) + 36);
    const Bytes subBytes(reinterpret_cast<uint8_t*>(&sub), reinterpret_cast<uint8_t*>(&sub) + 226);
    Bytes openBytes(reinterpret_cast<uint8_t*>(&open), reinterpret_cast<uint8_t*>(&open) + 28);
    std::memset(openBytes.data(), 0, 4);   // the result word goes out as 0
    const Bytes guidBytes(reinterpret_cast<uint8_t*>(&guid), reinterpret_cast<uint8_t*>(&guid) + 16);

    // One request and its expected record. param is where the request id travels, and it is 0 for
    // the calls that take no id.
    struct Row {
        const char* name;
        std::function<bool()> send;
        int group, command;
        uint64_t param;
        Bytes payload;
    };
    // How arguments map to the block: a controller's (34, 4, 7) becomes type 7, number 4, with 34
    // in v1 for the tune requests but in v2 for on/off, where v1 is the state. A combined number
    // splits into nibbles: 0x12 gives type 2, number 1, and 0x10 gives type 0, number 1. The radio
    // test turns its two true flags into v1 = 3 and puts 7 and 9 into the dlen and v3 places, so
    // dlen is no length there. The rows are sent in this order.
    const Row rows[] = {
        {"devices state", [&] { return p.RequestDevicesState(5); }, 1, 0, 5, UnitPayload(0, 0)},
        {"config sets", [&] { return p.GetListConfigSet(6); }, 0, 0, 6, {}},
        {"catalog", [&] { return p.GetCatalog(7); }, 0, 0, 7, {}},
        {"edit mode", [&] { return p.SetPTCEditMode(8); }, 0, 2, 8, {}},
        {"view mode", [&] { return p.SetPTCViewMode(10); }, 0, 3, 10, {}},
        {"set current", [&] { return p.SetConfigAsCurrent(guid, 11); }, 0, 4, 11, guidBytes},
        {"open selected", [&] { return p.RequestOpenSelectConfig(&open); }, 1, 2, 0, openBytes},
        {"open", [&] { return p.RequestOpenConfig(&open); }, 1, 10, 0, openBytes},
        {"ws on", [&] { return p.SetStateOnWS(2, true, 12); }, 1, 5, 12, UnitPayload(2, 2, 1)},
        {"coc off", [&] { return p.SetStateOnCOC(1, false, 13); }, 1, 5, 13,
         UnitPayload(9, 1, 0)},
        {"server on", [&] { return p.SetStateOnServer(0x10, true, 14); }, 1, 5, 14, UnitPayload(0, 1, 1)},
        {"controller off", [&] { return p.SetStateOffController(34, 4, 7, 15); }, 1, 5, 15, UnitPayload(7, 4, 0, 34)},
        {"tune read", [&] { return p.GetTuneController(34, 4, 7, 16); }, 1, 1, 16, UnitPayload(7, 4, 34, 15)},
        {"tune write", [&] { return p.SetTuneController(34, 4, 7, &tune, 17); }, 1, 6, 17,
         UnitPayload(7, 4, 34, 15, 40, 0, tuneBytes)},
        {"property ws", [&] { return p.GetPropertyWS(1); }, 1, 1, 0, UnitPayload(2, 1, 0, 17)},
        {"firmware info", [&] { return p.GetFirmwareInfoCtrl(18, 1, 3, 18); }, 1, 9, 18, UnitPayload(3, 1, 18, 20)},
        {"listen ws", [&] { return p.SetListenOnWS(1, 19); }, 1, 11, 19, UnitPayload(2, 1, 1)},
        {"listen controller off", [&] { return p.SetListenOffController(18, 1, 3, 20); }, 1, 11, 20,
         UnitPayload(3, 1, 0, 18)},
        {"radio test", [&] { return p.MakeTestController(18, 1, 3, true, true, 7, 9, 21); }, 1, 12, 21,
         UnitPayload(3, 1, 3, 18, 7, 9)},
        {"radio test present", [&] { return p.GetRadioTestPresent(18, 1, 3); }, 1, 13, 0, UnitPayload(3, 1, 0, 18)},
        {"sub ws", [&] { return p.LoadSubWS(1, &sub, 22); }, 1, 14, 22, UnitPayload(2, 1, 0, 0, 0, 0, subBytes)},
        {"on/off list", [&] { return p.SetOnOffByList(list, 3, 9); }, 1, 15, 9,
         UnitPayload(0, 0, 3, 0, 0, 0, listBytes)},
        {"on/off empty", [&] { return p.SetOnOffByList(nullptr, 0, 23); }, 1, 15, 23, UnitPayload(0, 0)},
        {"connections", [&] { return p.GetConnectionList(0x12, 4, 24); }, 1, 17, 24, UnitPayload(2, 1, 4)},
        // the families: constants from their lists
        {"property phone", [&] { return p.GetPropertyControllerPhone(34, 4); }, 1, 1, 0, UnitPayload(7, 4, 34, 7)},
        {"property atm", [&] { return p.GetPropertyATM(1); }, 1, 1, 0, UnitPayload(10, 1, 0, 1)},
        {"tune single", [&] { return p.GetTuneControllerSingleAbonent(34, 3); }, 1, 1, 0, UnitPayload(5, 3, 34, 14)},
        {"multi on", [&] { return p.SetStateOnControllerMultiAbonent(34, 5, true, 26); }, 1, 5, 26,
         UnitPayload(12, 5, 1, 34)},
        {"monitor off", [&] { return p.SetStateOnMonitor(1, false, 27); }, 1, 5, 27, UnitPayload(1, 1)},
        {"listen public", [&] { return p.SetListenOnControllerRadioPublic(18, 1, true, 28); }, 1, 11, 28,
         UnitPayload(3, 1, 1, 18)},
    };
    size_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.send());
        ++n;
        // Each request's own record: found in order, after the three of the
        // set-up (log-in, name space).
        std::vector<Recorded> all;
        // The server records on its own side of the connection, so the list is read again until
        // the new request has arrived. Records with a negative group are not requests and are left
        // out of the count.
        mirel_test::WaitUntil([&] {
            all.clear();
            for (const Recorded& r : c.server.Records())
                if (r.group >= 0)
                    all.push_back(r);
            return all.size() >= n + 2;
        });
        ASSERT_GE(all.size(), n + 2);
        // The log-in is at index 0 and the name space at 1. For the first row n is already 1, so
        // its record is all[2].
        const Recorded& r = all[n + 1];
        EXPECT_EQ(r.group, row.group);
        EXPECT_EQ(r.command, row.command);
        EXPECT_EQ(r.param, row.param);
        EXPECT_EQ(r.length, int64_t(row.payload.size()));
        EXPECT_EQ(r.payloadHex, Hex(row.payload));
    }
    // Refused before anything is sent.
    EXPECT_FALSE(p.SetTuneController(0, 4, 6, &tune, 0));
    EXPECT_FALSE(p.SetStateOnController(0, 1, 2, 0));
    EXPECT_FALSE(p.MakeTestController(0, 1, 2, true, false, 0, 0, 0));
    EXPECT_FALSE(p.GetRadioTestPresent(0, 1, 5));
    // Null data with a length of 4 is refused, whereas the null list with count 0 in the table
    // above is a valid, empty request.
    EXPECT_FALSE(p.SetUnitProperty(3, 1, 0, 12, nullptr, 4, 0));
    EXPECT_FALSE(p.LoadSubWS(1, nullptr, 0));
    // 0xFFFFFFFF entries of 12 bytes come to 51539607540, well beyond 32 bits. The call must
    // refuse on the count alone, since the list behind the pointer has three entries.
    EXPECT_FALSE(p.SetOnOffByList(list, 0xFFFFFFFFu, 0));   // count × 12 does not fit the length
    // Gives a request sent by mistake time to reach the server's records before they are counted.
    std::this_thread::sleep_for(Millis(100));
    size_t requests = 0;
    for (const Recorded& r : c.server.Records())
        requests += r.group >= 0;
    EXPECT_EQ(requests, n + 2);
}

TEST(ConsoleWire, RepliesReachTheirCallbacksWithTheRequestId)
{
    Connected c(Address(3));
    ASSERT_TRUE(c.ok);
    CPSClient& p = c.client;
    Call call;
    ASSERT_TRUE(p.SetPTCEditMode(40));
    ASSERT_TRUE(c.Next("ptc", call));
    EXPECT_EQ(call.values, (std::vector<int64_t>{0, 1}));
    ASSERT_TRUE(p.SetStateOnWS(2, true, 41));
    ASSERT_TRUE(c.Next("setstate", call));
    // The unit addressed comes back with the reply: the request went out with type 2, number 2 and
    // state 1.
    EXPECT_EQ(call.values, (std::vector<int64_t>{0, 2, 2, 0, 1}));
    EXPECT_EQ(call.requestId, 41u);
    _TuneController tune;
    std::memset(&tune, 0x33, sizeof tune);
    ASSERT_TRUE(p.SetTuneController(34, 4, 7, &tune, 42));
    ASSERT_TRUE(c.Next("tune", call));
    // The 40 bytes written come back unchanged in the reply, which arrives at the same callback
    // name that a read would use.
    EXPECT_EQ(call.data, Bytes(40, 0x33));
    ASSERT_TRUE(p.GetFirmwareInfoCtrl(18, 1, 3, 43));
    ASSERT_TRUE(c.Next("fwinfo", call));
    EXPECT_EQ(call.values[1], 0);
    // The data is built into a string by its range, as no terminating NUL is assumed. The line
    // breaks on both sides make the search match a whole line of the text.
    EXPECT_NE(std::string(call.data.begin(), call.data.end()).find("\nHardware revision: B2\n"), std::string::npos);
    ASSERT_TRUE(p.GetListConfigSet(44));
    ASSERT_TRUE(c.Next("configsets", call));
    EXPECT_EQ(call.values[1], 2);
    ASSERT_TRUE(p.SetConfigAsCurrent(Str2Uuid("{40000000-0000-4000-8000-000000000002}"), 45));
    ASSERT_TRUE(c.Next("setcurrent", call));
    EXPECT_EQ(call.values[0], 0);
    _ConfigNameMS_UTF8 sub{};
    std::strcpy(sub.name, "Смена Б");
    ASSERT_TRUE(p.LoadSubWS(1, &sub, 46));
    ASSERT_TRUE(c.Next("subws", call));
    EXPECT_EQ(call.values[1], 2);
    ASSERT_TRUE(p.GetConnectionList(0x12, 0, 47));
    ASSERT_TRUE(c.Next("connections", call));
    EXPECT_EQ(call.values[2], 10 * 256);
    ASSERT_TRUE(p.SetListenOnWS(1, 48));
    ASSERT_TRUE(c.Next("listen", call));
    EXPECT_EQ(call.values, (std::vector<int64_t>{0, 0, 2, 1, 0, 1, 1}));
    ASSERT_TRUE(p.SetStateOffController(18, 9, 4, 49));   // no such controller
    ASSERT_TRUE(c.Next("setstate", call));
    // A request the server cannot carry out must still reach its own callback with its own id, so
    // that a caller is not left waiting.
    EXPECT_EQ(call.requestId, 49u);
}

TEST(ConsoleWire, ServerEventsAndRefusals)
{
    Connected c(Address(4), "console_error_results");
    ASSERT_TRUE(c.ok);
    Call call;
    ASSERT_TRUE(c.client.RequestDevicesState(1));
    // The server's refusal arrives as a connection event with code 8 and a text, not as a reply to
    // the devices request.
    ASSERT_TRUE(c.Next("connect", call));
    EXPECT_EQ(call.values[0], 8);
    EXPECT_EQ(std::string(call.data.begin(), call.data.end()),
              "Do not permission. The server has broken off connection");
    // The request's own callback was not called for it.
    ASSERT_TRUE(c.client.RequestDevicesState(2));
    ASSERT_TRUE(c.Next("devices", call));
    // Had the refused request also called its callback, that earlier call would be found first and
    // the id would be 1.
    EXPECT_EQ(call.requestId, 2u);
}

TEST(ConsoleWire, FirmwareUpload)
{
    Connected c(Address(5));
    ASSERT_TRUE(c.ok);
    const std::string path = TempPath("fw.bnm");
    const Bytes content = WriteFile(path, 70000);
    Call call;
    ASSERT_TRUE(c.client.CtrlUpload(18, 1, 3, path.c_str(), true, 31));
    // A successful upload leaves the last message empty, so a text there can be taken as the
    // reason for a failure.
    EXPECT_EQ(LastMessage(c.client), "");
    ASSERT_TRUE(c.Next("fwupload", call));
    EXPECT_EQ(call.values, (std::vector<int64_t>{0, 0, 70000, 0, 1, 0, 0}));
    EXPECT_EQ(call.requestId, 31u);
    ASSERT_TRUE(c.Next("fwdone", call));
    EXPECT_EQ(call.values[1], 1);
    const auto uploads = c.server.WaitRecords(1, 7);
    ASSERT_EQ(uploads.size(), 1u);
    // The recorded length covers the 44-byte request block and the file behind it, 70044 in all.
    // The header is not counted.
    EXPECT_EQ(uploads[0].length, 44 + 70000);
    EXPECT_EQ(uploads[0].param, 31u);
    EXPECT_EQ(uploads[0].Field("size"), 70000);
    EXPECT_EQ(uploads[0].Text("head_hex"), Hex(Bytes(content.begin(), content.begin() + 16)));
    // An empty file: the request alone.
    const std::string empty = TempPath("empty.bnm");
    WriteFile(empty, 0);
    ASSERT_TRUE(c.client.CtrlUpload(18, 1, 3, empty.c_str(), false, 32));
    ASSERT_TRUE(c.Next("fwupload", call));
    EXPECT_EQ(call.values[2], 0);
    // The records of the first upload are still there, so this waits for two and looks at the
    // last. With no file bytes its length is the bare 44.
    EXPECT_EQ(c.server.WaitRecords(1, 7, 2).back().length, 44);

    struct Refusal {
        const char* name;
        const char* path;
        const char* message;
        int length;
        std::string text;
    };
    // A complete firmware request is 68 bytes: a 24-byte header and the 44-byte block.
    char request[68] = {};
    const std::string missing = TempPath("missing.bnm");
    // Each row spoils one thing and expects the message for it. The name is judged before the file
    // is opened: "a.b" and "fw.BNM" are not created by this test, yet they get their own messages
    // and not the one for a failed open. The ending is compared with regard to case.
    const Refusal refusals[] = {
        {"no message", path.c_str(), nullptr, 68, std::string("ERR_FIRST_ARG", 14)},
        {"no length", path.c_str(), request, 0, std::string("ERR_SECOND_ARG", 15)},
        {"no path", nullptr, request, 68, std::string("ERR_THREE_ARG", 14)},
        {"short path", "a.b", request, 68, std::string("ERR_NAMEFILEPATH", 17)},
        {"wrong ending", "fw.BNM", request, 68, std::string("ERR_FILETYPE", 13)},
        {"no file", missing.c_str(), request, 68, std::string("ERR_FOPEN_RB", 13)},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(c.client.SendFirmwareFile(const_cast<char*>(r.message), r.length, r.path));
        EXPECT_EQ(LastMessage(c.client), r.text);
    }
    // Still the two uploads from above: none of the refusals sent anything.
    EXPECT_EQ(c.server.WaitRecords(1, 7, 2).size(), 2u);
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

TEST(ConsoleWire, ConfigurationFileUpload)
{
    Connected c(Address(6));
    ASSERT_TRUE(c.ok);
    const std::string folder = ".";
    // The client puts the path together from the folder, the fixed name "config" and the extension
    // in the request. The name therefore cannot carry the process id as the names from TempPath
    // do.
    const std::string path = folder + "/config.xml";
    WriteFile(path, 5000);
    ASSERT_TRUE(c.client.SetFolderPathForTx(folder.c_str()));
    Bytes request = mirel_test::Header(1, 8, 48, 0, 7, kMagicConsoleServer);
    Bytes payload(48, 0);
    // The extension sits in the last 8 bytes of the 48-byte payload, from offset 40. Five bytes
    // are copied so that the NUL goes with it.
    std::memcpy(payload.data() + 40, ".xml", 5);
    request.insert(request.end(), payload.begin(), payload.end());
    ASSERT_TRUE(c.client.SendFile(reinterpret_cast<char*>(request.data()), static_cast<int>(request.size())));
    const auto uploads = c.server.WaitRecords(1, 8);
    ASSERT_EQ(uploads.size(), 1u);
    // The length sent covers block and file, 48 + 5000 = 5048, although the caller's header says
    // 48.
    EXPECT_EQ(uploads[0].length, 48 + 5000);
    EXPECT_EQ(uploads[0].Field("size"), 5000);
    EXPECT_EQ(uploads[0].Text("extension"), ".xml");
    // The caller's request is left as it was.
    EXPECT_EQ(request[8], 48);
    // Eight bytes without a NUL: no extension, nothing sent.
    std::memset(request.data() + 64, 'x', 8);
    // The dot is put back, so the missing NUL is all that is wrong with the field. Offset 64 is
    // the 24-byte header plus 40.
    request[64] = '.';
    EXPECT_FALSE(c.client.SendFile(reinterpret_cast<char*>(request.data()), static_cast<int>(request.size())));
    EXPECT_EQ(LastMessage(c.client), std::string("ERR_FILE_NOT_FOUND", 19));
    std::remove(path.c_str());
}

TEST(ConsoleWire, ConfigurationFileUploadRefusesExtensionsThatLeaveTheFolder)
{
    Connected c(Address(41));
    ASSERT_TRUE(c.ok);
    mirel_test::TempDir dir("console_ext");
    ASSERT_FALSE(dir.Path().empty());
    // The files the refused names would reach: only the check keeps them.
    std::error_code error;
    std::filesystem::create_directory(dir.File("config.d"), error);
    // The extension "./../s" gives the path "config./../s", which resolves only if a directory
    // "config." exists. With it in place the path leads to the file s.
    std::filesystem::create_directory(dir.File("config."), error);
    WriteFile(dir.File("config.d/y"), 100);
    WriteFile(dir.File("config.d\\y"), 100);   // a plain name where a backslash is no separator
    WriteFile(dir.File("s"), 100);
    WriteFile(dir.File("config.."), 100);
    WriteFile(dir.File("config.ok"), 300);
    ASSERT_TRUE(c.client.SetFolderPathForTx(dir.Path().c_str()));
    auto request = [](const char* extension) {
        Bytes r = mirel_test::Header(1, 8, 48, 0, 7, kMagicConsoleServer);
        Bytes payload(48, 0);
        // Copies the NUL as well. The longest extension used, "./../s", takes 7 bytes and still
        // fits the field of 8.
        std::memcpy(payload.data() + 40, extension, std::strlen(extension) + 1);
        r.insert(r.end(), payload.begin(), payload.end());
        return r;
    };
    for (const char* extension : {".d/y", ".d\\y", "./../s", ".."}) {
        SCOPED_TRACE(extension);
        Bytes r = request(extension);
        EXPECT_FALSE(c.client.SendFile(reinterpret_cast<char*>(r.data()), static_cast<int>(r.size())));
        EXPECT_EQ(LastMessage(c.client), std::string("ERR_FILE_NOT_FOUND", 19));
    }
    // A name inside the folder goes; the server saw it alone, so none of
    // the refused ones went out before it.
    Bytes r = request(".ok");
    ASSERT_TRUE(c.client.SendFile(reinterpret_cast<char*>(r.data()), static_cast<int>(r.size())));
    const auto uploads = c.server.WaitRecords(1, 8);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Text("extension"), ".ok");
    EXPECT_EQ(uploads[0].Field("size"), 300);
}

TEST(ConsoleWire, UploadRefusedWhenNotConnected)
{
    CPSClient client;
    EXPECT_FALSE(client.SendFirmwareFile(nullptr, 0, nullptr));   // no session: nothing to tell
    std::string text;
    // The message is kept by the session, and before the first connect there is none to ask.
    EXPECT_FALSE(client.GetLastOperationErroreMsg(text));
    ConsoleServer server(Address(7));
    ASSERT_TRUE(server.Ready());
    Recorder rec;
    RegisterAll(client, &rec);
    ASSERT_TRUE(client.Connect2(Address(7).c_str(), 5000, nullptr));
    Call call;
    ASSERT_TRUE(rec.Wait("connect", call));
    client.Shutdown(0);
    // Shutdown does not wait for the connection to end, so the state is polled before the upload
    // is tried.
    ASSERT_TRUE(mirel_test::WaitUntil([&] { return client.IsDisconnected(); }));
    char request[68] = {};
    // The message and its length are valid and the path has the right ending, so what refuses the
    // call is the closed connection. No such file is created here: the connection is checked
    // before the file is opened.
    EXPECT_FALSE(client.SendFirmwareFile(request, 68, "fw.bnm"));
    EXPECT_EQ(LastMessage(client), "DONT CONNECTED");
}

TEST(ConsoleWire, UploadCutByTheServerEndsTheConnection)
{
    Connected c(Address(8), "console_upload_cut");
    ASSERT_TRUE(c.ok);
    const std::string path = TempPath("cut.bnm");
    // Far more than both sockets' buffers hold (over 4 MiB on loopback):
    // a smaller file could go into them whole while a loaded server had yet
    // to read its first 100000 bytes, and the write would never see the cut.
    WriteFile(path, 32 << 20);
    EXPECT_FALSE(c.client.CtrlUpload(18, 1, 3, path.c_str(), false, 1));
    EXPECT_EQ(LastMessage(c.client), std::string("ERR_SOCKET_WRITE", 17));
    // Whichever side noticed first tells: the write or the receive thread.
    Call call;
    ASSERT_TRUE(c.Next("connect", call));
    EXPECT_TRUE(call.values[0] == mirel::kCodeWriteFailed || call.values[0] == mirel::kCodeBroken) << call.values[0];
    // The write fails in the calling thread, while the state may be changed by the receive thread
    // a little later.
    ASSERT_TRUE(mirel_test::WaitUntil([&] { return c.client.IsDisconnected(); }));
    std::remove(path.c_str());
}

TEST(ConsoleWire, ServerThatStopsReadingCannotHoldAnUpload)
{
    Connected c(Address(9), "console_upload_stop_reading");
    ASSERT_TRUE(c.ok);
    // The stall limit of the session, shortened here, bounds the upload's
    // writes as it bounds a message that stops arriving.
    c.client.Session()->SetMessageStallMs(2000);
    const std::string path = TempPath("stall.bnm");
    WriteFile(path, 32 << 20);
    // The clock starts after the 32 MiB file has been written, so a slow disk does not count
    // against the limit.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.client.CtrlUpload(18, 1, 3, path.c_str(), false, 1));
    // A loose upper bound, ten times the 2-second stall limit: it tells an upload that ends from
    // one that hangs, without depending on how loaded the machine is.
    EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(20000));
    EXPECT_EQ(LastMessage(c.client), std::string("ERR_SOCKET_WRITE", 17));
    Call call;
    ASSERT_TRUE(c.Next("connect", call));
    // The write deadline ends the connection (8001), unless the server's
    // reset reaches the receive thread first (3); either way it is over.
    EXPECT_TRUE(call.values[0] == mirel::kCodeWriteFailed || call.values[0] == mirel::kCodeBroken) << call.values[0];
    ASSERT_TRUE(mirel_test::WaitUntil([&] { return c.client.IsDisconnected(); }));
    std::remove(path.c_str());
}

TEST(ConsoleWire, UploadOutlastsAServerBusyForSeconds)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows program keeps its sockets' one-second time-outs";
#endif
    // The server reads nothing for 12 seconds once the upload has begun
    // (longer than the five seconds after which a write used to give up),
    // then reads on: the upload goes through whole.
    Connected c(Address(15), "console_upload_busy");
    ASSERT_TRUE(c.ok);
    const std::string path = TempPath("busy.bnm");
    const size_t size = 32 << 20;   // far more than both sockets' buffers hold
    WriteFile(path, size);
    ASSERT_TRUE(c.client.CtrlUpload(18, 1, 3, path.c_str(), false, 4)) << LastMessage(c.client);
    // The upload call can return while the last part is still in the socket buffers, so the server
    // is given up to 30 seconds to read the rest.
    const auto uploads = c.server.WaitRecords(1, 7, 1, Millis(30000));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Field("received"), int64_t(size));
    Call call;
    ASSERT_TRUE(c.Next("fwupload", call, Millis(30000)));
    EXPECT_EQ(call.requestId, 4u);
    // A pause that ends in time must not count as a stall: the connection stays open and usable.
    EXPECT_TRUE(c.client.IsConnected());
    std::remove(path.c_str());
}

TEST(ConsoleWire, UnitRepliesShorterThanTheirBlockAreProtocolErrors)
{
    // After each devices-state reply the server sends a unit reply no
    // request asked for.
    Connected c(Address(14), "console_unit_replies");
    ASSERT_TRUE(c.ok);
    // A row sends nothing of its own. It names what the server will send after the next
    // devices-state reply, so the order of the rows has to follow the scenario's.
    struct Row {
        const char* name;
        bool protocolError;
    } rows[] = {
        {"command 3 of 10 bytes", true},
        {"command 3 with its whole block", false},
        {"command 5 of 10 bytes", true},
    };
    unsigned long id = 50;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Marks where this row's calls begin, so that errors caused by earlier rows are not
        // counted again.
        const size_t from = c.rec.Count();
        Call call;
        ASSERT_TRUE(c.client.RequestDevicesState(++id));
        ASSERT_TRUE(c.Next("devices", call));
        // The next reply comes after whatever the unasked one caused.
        ASSERT_TRUE(c.client.GetListConfigSet(++id));
        // Serves as a barrier: replies are handled in the order they arrive, so once this one is
        // recorded, anything the unasked reply caused is recorded too.
        ASSERT_TRUE(c.Next("configsets", call));
        std::vector<int64_t> codes;
        const std::vector<Call> calls = c.rec.Calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].name == "connect")
                codes.push_back(calls[i].values[0]);
        // Compares the whole list: a bad reply must give exactly one protocol error, and a good
        // one no connection event at all.
        EXPECT_EQ(codes, row.protocolError ? std::vector<int64_t>{mirel::kCodeProtocolError} : std::vector<int64_t>{});
    }
    // A protocol error is reported but does not end the session, otherwise the later rows could
    // not have run either.
    EXPECT_TRUE(c.client.IsConnected());
}

TEST(ConsoleWire, FileThatGrowsDuringTheUploadSendsItsAnnouncedSize)
{
    Connected c(Address(10));
    ASSERT_TRUE(c.ok);
    const std::string path = TempPath("grow.bnm");
    const size_t size = 8 << 20;
    WriteFile(path, size);
    // Appends 16 blocks of 1 MiB to a file of 8 MiB while the upload reads it. Each block is
    // flushed, so the growth becomes visible step by step and not just when the stream closes.
    std::thread grower([&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const Bytes more(1 << 20, 0xEE);
        for (int i = 0; i < 16; ++i) {
            out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
            out.flush();
        }
    });
    const bool sent = c.client.CtrlUpload(18, 1, 3, path.c_str(), false, 2);
    // Joined before the first ASSERT after the upload: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole program.
    grower.join();
    ASSERT_TRUE(sent) << LastMessage(c.client);
    // Exactly the size measured when the upload began went out (whenever
    // the growth began), and the server received exactly that many.
    const auto uploads = c.server.WaitRecords(1, 7);
    ASSERT_EQ(uploads.size(), 1u);
    // The growth may start before the client measures the file, so the announced size can be
    // anything from 8 MiB up. What must hold exactly is that the bytes received equal the size
    // announced.
    EXPECT_GE(uploads[0].Field("size"), int64_t(size));
    EXPECT_EQ(uploads[0].Field("received"), uploads[0].Field("size"));
    EXPECT_EQ(uploads[0].length, 44 + uploads[0].Field("size"));
    // The stream is still in step.
    Call call;
    ASSERT_TRUE(c.client.RequestDevicesState(3));
    // Surplus or missing file bytes would make the server take the wrong bytes for the next
    // header, and no reply to this request would come.
    ASSERT_TRUE(c.Next("devices", call));
    EXPECT_EQ(call.requestId, 3u);
    std::remove(path.c_str());
}

TEST(ConsoleWire, ShutdownWithAndWithoutAParameter)
{
    for (int withParam = 0; withParam < 2; ++withParam) {
        SCOPED_TRACE(withParam);
        // Both passes start their own server and client, on addresses 11 and 12, and the
        // destructor ends them before the next pass begins.
        Connected c(Address(11 + withParam));
        ASSERT_TRUE(c.ok);
        if (withParam)
            ASSERT_TRUE(c.client.Session()->SendShutdown(5));
        else
            ASSERT_TRUE(c.client.Shutdown(77));
        const auto shutdowns = c.server.WaitRecords(3, 1);
        ASSERT_EQ(shutdowns.size(), 1u);
        // The argument of Shutdown does not go out as the parameter: 77 is recorded as 0. The
        // session's SendShutdown passes its value on, so 5 arrives as 5.
        EXPECT_EQ(shutdowns[0].param, withParam ? 5u : 0u);
        ASSERT_TRUE(mirel_test::WaitUntil([&] { return c.client.IsDisconnected(); }));
    }
}

}  // namespace
}  // namespace consoletest
