// The editor client over loopback TCP against the test editor server: each
// case its own address (127.0.12.x) and server process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


#include "dirnavigatornodes.h"
#include "editor_server.h"
#include "esclient.h"
#include "esclientextern.h"
#include "scripted_peer.h"
#include "temp_dir.h"
#include "wire_bytes.h"

using mirel_test::EditorServer;
using mirel_test::RecordPayload;
using mirel_test::RecordValue;

namespace {

const char* const kConfigGuid = "{30000000-0000-4000-8000-000000000001}";

struct Events {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> codes;
    std::vector<std::string> texts;
    int loginResult = -1;
    std::string navigator, configTree;
    int nameSpaceCount = -1;
    std::vector<_OBJECTADDED_UTF8> added;
    std::vector<_OBJECTDELETED_UTF8> deleted;
    std::vector<int> subCommands;
    std::string logList;
    std::vector<uint8_t> params;
    int devices = -1;
    int abonents = -1;
    unsigned long abonentsRequest = 0;
    int ptcEdit = -1;
    unsigned long ptcRequest = 0;
    int states = -1;
    int closed = -1;
    // Calls by callback name, and every call in arrival order ("code N" for
    // connection events).
    std::map<std::string, int> hits;
    std::vector<std::string> order;
    struct CocProperty {
        uint32_t status;
        bool record, texts;
        std::string text1, text2;
    };
    std::vector<CocProperty> cocProperties;
    // Atomic because Update raises it after releasing m and a test reads it without the lock.
    std::atomic<int> calls{0};

    // Some changes (the client's state after its thread ended) come with
    // no callback, so the predicate is also looked at every 10 ms.
    template <typename P>
    bool Wait(P pred, int ms = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock<std::mutex> lock(m);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            cv.wait_for(lock, std::chrono::milliseconds(10));
        }
        return true;
    }
    template <typename F>
    void Update(F f)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            f();
        }
        ++calls;
        cv.notify_all();
    }
    void Hit(const std::string& name)
    {
        Update([&] {
            ++hits[name];
            order.push_back(name);
        });
    }
    int Hits(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m);
        return hits[name];
    }
    bool HasCode(int code)
    {
        for (int c : codes)
            if (c == code)
                return true;
        return false;
    }
};

// ud has to be the Events pointer given at registration, and that object has to outlive the last
// callback.
Events& Of(void* ud) { return *static_cast<Events*>(ud); }

bool OnConnect(int code, const char* text, int length, void* ud)
{
    Of(ud).Update([&] {
        Of(ud).codes.push_back(code);
        Of(ud).texts.emplace_back(text, static_cast<size_t>(length));
        Of(ud).order.push_back("code " + std::to_string(code));
    });
    return true;
}
bool OnLogin(int, unsigned result, _ACS_USER_PERMISSION_UTF8*, void* ud)
{
    Of(ud).Update([&] { Of(ud).loginResult = static_cast<int>(result); });
    return true;
}
bool OnNavigator(int, const void* text, unsigned long n, void* ud)
{
    Of(ud).Update([&] { Of(ud).navigator.assign(static_cast<const char*>(text), n); });
    return true;
}
bool OnConfigTree(int, const void* text, unsigned long n, void* ud)
{
    Of(ud).Update([&] { Of(ud).configTree.assign(static_cast<const char*>(text), n); });
    return true;
}
void OnNameSpace(int, _NavigIdGUID*, unsigned char*, _NS_CONFIG_NODE_EX_UTF8*, int count, void* ud)
{
    Of(ud).Update([&] { Of(ud).nameSpaceCount = count; });
}
void OnAdded(int, _OBJECTADDED_UTF8* rec, void* ud)
{
    Of(ud).Update([&] { Of(ud).added.push_back(*rec); });
    Of(ud).Hit("added");
}
void OnDeleted(int, _OBJECTDELETED_UTF8* rec, void* ud)
{
    Of(ud).Update([&] { Of(ud).deleted.push_back(*rec); });
    Of(ud).Hit("deleted");
}
void OnSubConfig(int, SUBOBJECT_TYPE_COMMAND command, _OBJECTADDED_UTF8*, void* ud)
{
    Of(ud).Update([&] { Of(ud).subCommands.push_back(command); });
}
bool OnLogList(_NavigIdGUID*, unsigned n, unsigned char* list, void* ud)
{
    Of(ud).Update([&] { Of(ud).logList.assign(reinterpret_cast<char*>(list), list ? n : 0); });
    return true;
}
bool OnParams(_NavigIdGUID*, _CFGSET_PARAMS* p, void* ud)
{
    Of(ud).Update([&] { Of(ud).params.assign(p->bytes, p->bytes + sizeof p->bytes); });
    return true;
}
void OnDevices(int, _NavigIdGUID*, _ConfigNameCSUTF8*, _NS_DEVICE_NODE_UTF8*, int count, void* ud)
{
    Of(ud).Update([&] { Of(ud).devices = count; });
}
bool OnAbonents(int, unsigned, _ABONENT_INFO_UTF8*, unsigned count, unsigned long id, void* ud)
{
    Of(ud).Update([&] {
        Of(ud).abonents = static_cast<int>(count);
        Of(ud).abonentsRequest = id;
    });
    return true;
}
void OnPtc(_PTC_MODE_STATE* s, unsigned long id, void* ud)
{
    Of(ud).Update([&] {
        Of(ud).ptcEdit = s->editMode;
        Of(ud).ptcRequest = id;
    });
    Of(ud).Hit("ptc");
}
void OnStates(int, bool, _OBJECTSTATE_UTF8*, unsigned count, void* ud)
{
    Of(ud).Update([&] { Of(ud).states = static_cast<int>(count); });
    Of(ud).Hit("states");
}
void OnClosed(int, _OBJECTSTATE_UTF8* state, void* ud)
{
    Of(ud).Update([&] { Of(ud).closed = state ? 1 : 0; });
    Of(ud).Hit("closed");
}

void OnSetCurrent(int, void* ud) { Of(ud).Hit("current"); }
bool OnObjectOpened(_CurObjectResponse*, bool, void* ud)
{
    Of(ud).Hit("opened");
    return true;
}
bool OnServerProperty(_CurObjectResponse*, _CONTROL_PROPERTY_UTF8*, void* ud)
{
    Of(ud).Hit("property");
    return true;
}
bool OnCocProperty(_CurObjectResponse* r, _COC_PROPERTY_TX_UTF8* rec, std::string* text1, std::string* text2, void* ud)
{
    Of(ud).Update([&] {
        Of(ud).cocProperties.push_back({r->status, rec != nullptr, text1 && text2, text1 ? *text1 : "",
                                        text2 ? *text2 : ""});
    });
    Of(ud).Hit("coc property");
    return true;
}

// The braces zero the whole record first, so any field not set here goes out as 0 and not as stack
// contents.
_NavigIdGUID Config()
{
    _NavigIdGUID id{};
    id.projectId = 1;
    id.setId = 1;
    id.guid = Str2Uuid(kConfigGuid);
    return id;
}

// A client connected and logged in to the server at host, every callback of
// the harness registered.
struct Session {
    // Declared before client and therefore destroyed after it: a callback that runs while the
    // client is being torn down still finds a live Events.
    Events ev;
    CESClient client;

    bool Open(const std::string& host)
    {
        client.SetCallbackConnect(&OnConnect, &ev);
        client.SetCallbackLogin(&OnLogin, &ev);
        client.SetCallbackNavigTV(&OnNavigator, &ev);
        client.SetCallbackConfigTV(&OnConfigTree, &ev);
        client.SetCallbackConfigNS(&OnNameSpace, &ev);
        client.SetCallbackAddObjectToConfig(&OnAdded, &ev);
        client.SetCallbackDeleteObjectFromConfig(&OnDeleted, &ev);
        client.SetCallbackAddSubConfigToObject(&OnSubConfig, &ev);
        client.IniteCallbackCfgSet(&OnLogList, &OnLogList, &OnParams, &ev);
        client.IniteCallbackCfgDevicesList(&OnDevices, &ev);
        client.IniteCallbackGetAbonents(&OnAbonents, &ev);
        client.SetCallbackPTCMode(&OnPtc, &ev);
        client.SetCallbackStateObjectsChanged(&OnStates, &ev);
        client.SetCallbackCloseOpenedObject(&OnClosed, &ev);
        if (!client.Connect2(host.c_str(), 3000, nullptr))
            return false;
        if (!ev.Wait([&] { return client.IsConnected(); }))
            return false;
        if (!client.Login("admin", "Admin123!", 0))
            return false;
        return ev.Wait([&] { return ev.loginResult >= 0; }) && ev.loginResult == 0;
    }
    bool Select()
    {
        _NavigIdGUID id = Config();
        return client.RequestOpenSelectConfig(&id) && ev.Wait([&] { return !ev.configTree.empty(); });
    }
    bool OpenSelected(const std::string& host) { return Open(host) && Select(); }
};

// Reads four bytes in the machine's own byte order; memcpy avoids an unaligned access. If fewer
// than four bytes remain at off the result is 0, so the payload's length needs a check of its own.
uint32_t U32(const std::vector<uint8_t>& b, size_t off)
{
    uint32_t v = 0;
    if (off + 4 <= b.size())
        std::memcpy(&v, b.data() + off, 4);
    return v;
}

}  // namespace

TEST(EditorClient, ConnectsLogsInReadsTheCatalogAndSelectsAConfiguration)
{
    EditorServer server("127.0.12.1");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.Open(server.host()));
    // The first report of the session has to be the successful connection, hence front() and not a
    // search.
    EXPECT_EQ(s.ev.codes.front(), 0);
    EXPECT_EQ(s.ev.texts.front(), "Were connected to the server.");
    ASSERT_TRUE(s.client.GetCatalog());
    ASSERT_TRUE(s.ev.Wait([&] { return !s.ev.navigator.empty(); }));
    // rfind with position 0 can match only at the start, so this is a "starts with" check.
    EXPECT_EQ(s.ev.navigator.rfind("(|q ", 0), 0u);
    ASSERT_TRUE(s.Select());
    EXPECT_EQ(s.ev.configTree.rfind("(|r ", 0), 0u);
    EXPECT_NE(s.ev.configTree.find("(|x "), std::string::npos);
    _NavigIdGUID id = Config();
    ASSERT_TRUE(s.client.RequestOpenConfigNameSpace(&id));
    ASSERT_TRUE(s.ev.Wait([&] { return s.ev.nameSpaceCount >= 0; }));
    EXPECT_EQ(s.ev.nameSpaceCount, 11);
    // Connecting again while connected is refused and changes nothing.
    EXPECT_FALSE(s.client.Connect2(server.host().c_str(), 3000, nullptr));
    EXPECT_TRUE(s.client.IsConnected());
}

TEST(EditorClient, EveryRequestCarriesItsBytes)
{
    EditorServer server("127.0.12.2");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.OpenSelected(server.host()));
    CESClient& c = s.client;
    _NavigIdGUID id = Config();
    _ALLOBJECTDELETED all{};
    all.configGuid = Str2Uuid(kConfigGuid);   // a configuration nobody selected: nothing is deleted
    all.configGuid.Data1 = 0x77;
    uint32_t ids[3] = {0x99, 0x98, 0x97};
    unsigned char list[] = "192.0.2.9;";
    _CFGSET_PARAMS params{};
    // command, objType, kind, number, parent, subKind, value at their add
    // record offsets (28..48), or -1 where the row does not check them.
    struct Row {
        const char* name;
        std::function<bool()> send;
        int command;
        int length;
        long long objType, kind, number, parent, subKind, value;
    } rows[] = {
        {"AddNewWS", [&] { return c.AddNewWS(5, "АРМ 5", ""); }, 14, 532, 121, 2, 5, 0, 0, 0},
        {"AddNewDocServer", [&] { return c.AddNewDocServer(3, "Док", ""); }, 14, 532, 115, 11, 3, 0, 0, 0},
        {"AddNewSIPGateway", [&] { return c.AddNewSIPGateway(3, "SIP", ""); }, 14, 532, 104, 13, 3, 0, 3, 0},
        {"AddNewATM", [&] { return c.AddNewATM(4, 6, "АТС 4", ""); }, 14, 532, 102, 10, 4, 0, 6, 0},
        {"AddNewControllerPhone", [&] { return c.AddNewControllerPhone(0x19, 7, 2, 9, "Т7", ""); }, 14, 532, 120,
         7, 7, 0x19, 2, 9},
        {"AddNewControllerByOther", [&] { return c.AddNewControllerByOther(0x19, 8, 1, 4, "Д8", ""); }, 40, 532,
         120, 65535, 8, 0x19, 1, 4},
        // The delete record has number and parent at 32 and 36.
        {"DeleteControllerPhone", [&] { return c.DeleteControllerPhone(0x19, 17, "x"); }, 15, 280, 120, 17, 0x19,
         -1, -1, -1},
        {"CopySubWSToOtherWS", [&] { return c.CopySubWSToOtherWS(1, "Смена", 2); }, 19, 532, 105, 2, 1, 2, 0, 0},
        {"DeleteObjectsToSelCfgByList", [&] { return c.DeleteObjectsToSelCfgByList(&all, ids, 3); }, 37, 44, -1, -1,
         -1, -1, -1, -1},
        {"DeleteAllObjectToSelCfg", [&] { return c.DeleteAllObjectToSelCfg(&all); }, 29, 28, -1, -1, -1, -1, -1,
         -1},
        {"SendAddressList", [&] { return c.SendAddressList(&id, list, 10, 31); }, 31, 39, -1, -1, -1, -1, -1, -1},
        {"SendAddressList other", [&] { return c.SendAddressList(&id, list, 0, 42); }, 33, 29, -1, -1, -1, -1, -1,
         -1},
        {"GetAddressList 31", [&] { return c.GetAddressList(&id, 31); }, 32, 28, -1, -1, -1, -1, -1, -1},
        {"SendParamsCfgSet", [&] { return c.SendParamsCfgSet(&id, &params); }, 35, 52, -1, -1, -1, -1, -1, -1},
        {"GetAbonents", [&] { return c.GetAbonents(7, 99); }, 39, 44, -1, -1, -1, -1, -1, -1},
        {"OpenObject", [&] { return c.OpenObject(120, 7, 1, 3); }, 5, 40, -1, -1, -1, -1, -1, -1},
        {"SetPTCEditMode", [&] { return c.SetPTCEditMode(0x55); }, 27, 0, -1, -1, -1, -1, -1, -1},
        {"CloseOpenedObject", [&] { return c.CloseOpenedObject(); }, 9, 0, -1, -1, -1, -1, -1, -1},
    };
    const size_t before = server.WaitRecords(0).size();
    size_t n = 0;
    for (Row& r : rows) {
        ASSERT_TRUE(r.send()) << r.name;
        ++n;
    }
    const std::vector<std::string> records = server.WaitRecords(before + n);
    ASSERT_GE(records.size(), before + n);
    for (size_t i = 0; i < n; ++i) {
        const Row& r = rows[i];
        const std::string& line = records[before + i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(RecordValue(line, "group"), "1");
        EXPECT_EQ(RecordValue(line, "command"), std::to_string(r.command));
        EXPECT_EQ(RecordValue(line, "length"), std::to_string(r.length));
        const std::vector<uint8_t> p = RecordPayload(line);
        const long long fields[] = {r.objType, r.kind, r.number, r.parent, r.subKind, r.value};
        for (size_t f = 0; f < 6; ++f) {
            if (fields[f] >= 0) {
                EXPECT_EQ(U32(p, 28 + 4 * f), static_cast<uint32_t>(fields[f])) << "field at " << 28 + 4 * f;
            }
        }
    }
    // The open request: the selected configuration, then 120, 7, 1, 3.
    const std::vector<uint8_t> open = RecordPayload(records[before + 15]);
    EXPECT_EQ(U32(open, 0), 1u);
    EXPECT_EQ(U32(open, 4), 1u);
    EXPECT_EQ(U32(open, 24), 120u);
    EXPECT_EQ(U32(open, 28), 7u);
    EXPECT_EQ(U32(open, 32), 1u);
    EXPECT_EQ(U32(open, 36), 3u);
    EXPECT_EQ(RecordValue(records[before + 16], "param"), std::to_string(0x55));
    EXPECT_EQ(RecordValue(records[before + 14], "param"), "99");
}

// Each row must return false. That nothing was sent is shown by the valid request at the end: it
// has to be the one new record, since a refused request that had slipped out would stand before
// it.
TEST(EditorClient, RefusalsSendNothing)
{
    EditorServer server("127.0.12.3");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.Open(server.host()));
    CESClient& c = s.client;
    const std::string long240(240, 'a');
    _COC_PROPERTY_UTF8* noCoc = nullptr;
    struct Row {
        const char* name;
        std::function<bool()> send;
    } rows[] = {
        {"name of 240 bytes", [&] { return c.AddNewWS(5, long240, ""); }},
        {"description of 240 bytes", [&] { return c.AddNewServer(5, "s", long240); }},
        {"controller of a non-COC", [&] { return c.AddNewControllerPhone(0x12, 7, 0, 0, "x", ""); }},
        {"by product type with v < 0", [&] { return c.AddNewControllerByProductType(0x19, 7, 0, -1, "x", ""); }},
        {"null controller property", [&] { return c.AddNewControllerEx(0x19, 0, nullptr); }},
        {"null COC property", [&] { return c.AddNewCOCAndOptions(noCoc); }},
        {"sub-configuration number 0", [&] { return c.SaveAsSubWS(0, "x"); }},
        {"open mode 2", [&] { return c.OpenObject(120, 7, 2, 0); }},
        {"delete-all without record", [&] { return c.DeleteAllObjectToSelCfg(nullptr); }},
        {"by list without ids", [&] { _ALLOBJECTDELETED r{}; return c.DeleteObjectsToSelCfgByList(&r, nullptr, 3); }},
        {"address list without id", [&] { unsigned char l[1] = {0}; return c.SendAddressList(nullptr, l, 0, 31); }},
        {"parameters without record", [&] { _NavigIdGUID id = Config(); return c.SendParamsCfgSet(&id, nullptr); }},
        {"get file with a bad extension", [&] { return c.GetObjectFile(121, _GUID{}, 23, "../x"); }},
        {"delete with a name of 240 bytes", [&] { return c.DeleteWS(1, long240); }},
        {"empty user", [&] { return c.Login("", "x", 0); }},
    };
    // Asks for at least one record, so the login sent by Open is already counted and cannot pass
    // for a new one later.
    const size_t before = server.WaitRecords(1).size();
    for (Row& r : rows)
        EXPECT_FALSE(r.send()) << r.name;
    // Starts at a value other than the expected 1, which shows that LoginEx wrote it.
    int err = -1;
    EXPECT_FALSE(c.LoginEx("", "x", &err, 0));
    EXPECT_EQ(err, 1);
    // A null id with n = 0 is a valid list.
    _ALLOBJECTDELETED rec{};
    ASSERT_TRUE(c.DeleteObjectsToSelCfgByList(&rec, nullptr, 0));
    const std::vector<std::string> records = server.WaitRecords(before + 1);
    // Exact equality, not "at least": one extra record means that a refusal reached the server.
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(RecordValue(records.back(), "command"), "37");
    EXPECT_EQ(RecordValue(records.back(), "length"), "32");
}

TEST(EditorClient, AnswersReachTheirCallbacks)
{
    EditorServer server("127.0.12.4");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.OpenSelected(server.host()));
    CESClient& c = s.client;
    Events& ev = s.ev;
    ASSERT_TRUE(c.AddNewWS(5, "АРМ 5", ""));
    ASSERT_TRUE(ev.Wait([&] { return ev.added.size() == 1; }));
    EXPECT_EQ(ev.added[0].result, 0u);
    EXPECT_EQ(ev.added[0].number, 5u);
    ASSERT_TRUE(c.AddNewWS(5, "АРМ 6", ""));
    ASSERT_TRUE(ev.Wait([&] { return ev.added.size() == 2; }));
    EXPECT_EQ(ev.added[1].result, 113u);
    ASSERT_TRUE(c.DeleteWS(5, "АРМ 5"));
    ASSERT_TRUE(ev.Wait([&] { return ev.deleted.size() == 1; }));
    EXPECT_EQ(ev.deleted[0].result, 0u);
    ASSERT_TRUE(c.SaveAsSubWS(1, "Смена"));
    ASSERT_TRUE(c.CopySubWSToOtherWS(1, "Смена", 2));
    ASSERT_TRUE(ev.Wait([&] { return ev.subCommands.size() == 2; }));
    EXPECT_EQ(ev.subCommands[1], SUBOBJECT_COPY);
    _NavigIdGUID id = Config();
    ASSERT_TRUE(c.GetAddressList(&id, 30));
    ASSERT_TRUE(ev.Wait([&] { return !ev.logList.empty(); }));
    EXPECT_EQ(ev.logList, std::string("192.0.2.20;\0", 12));
    ASSERT_TRUE(c.GetParamsCfgSet(&id));
    ASSERT_TRUE(ev.Wait([&] { return !ev.params.empty(); }));
    EXPECT_EQ(ev.params[0], 1);
    EXPECT_EQ(ev.params[4], 2);
    ASSERT_TRUE(c.GetCfgDevicesList(&id));
    ASSERT_TRUE(ev.Wait([&] { return ev.devices >= 0; }));
    EXPECT_EQ(ev.devices, 9);
    ASSERT_TRUE(c.GetAbonents(0, 4242));
    ASSERT_TRUE(ev.Wait([&] { return ev.abonents >= 0; }));
    EXPECT_EQ(ev.abonents, 2);
    EXPECT_EQ(ev.abonentsRequest, 4242u);
    ASSERT_TRUE(c.SetPTCEditMode(77));
    ASSERT_TRUE(ev.Wait([&] { return ev.ptcEdit >= 0; }));
    EXPECT_EQ(ev.ptcEdit, 1);
    EXPECT_EQ(ev.ptcRequest, 77u);
    // The open answer stores the object; a type whose family has no rows is
    // reported as a protocol error, and the session goes on.
    ASSERT_TRUE(c.OpenObject(102, 0x1A, 1, 0));
    ASSERT_TRUE(ev.Wait([&] { return ev.HasCode(4); }));
    EXPECT_EQ(ev.texts.back(), "Error of the protocol of an exchange");
    const mirel::editor::CurrentObject cur = c.Current();
    EXPECT_EQ(cur.openEcho.objType, 102u);
    EXPECT_EQ(cur.currentStep, 1u);
    EXPECT_EQ(cur.openStatus, 3u);
    EXPECT_TRUE(uuid_is_null(cur.objectGuid));
    // An object of a family with rows: its answers go on in step.
    ASSERT_TRUE(c.OpenObject(121, 0x12, 1, 0));
    ASSERT_TRUE(ev.Wait([&] { return c.Current().openEcho.objType == 121; }));
    EXPECT_EQ(c.Current().objectGuid.Data1, 0xc0000000u);
    ASSERT_TRUE(c.GetOpenedObjectsStates());
    ASSERT_TRUE(ev.Wait([&] { return ev.states >= 0; }));
    EXPECT_EQ(ev.states, 1);
    ASSERT_TRUE(c.ReleaseObject());
    ASSERT_TRUE(ev.Wait([&] { return ev.closed >= 0; }));
    EXPECT_EQ(ev.closed, 1);
    EXPECT_TRUE(c.IsConnected());
}

TEST(EditorClient, FileUploadBodiesAndThePropertyBodyKeepTheStreamInStep)
{
    EditorServer server("127.0.12.5");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.OpenSelected(server.host()));
    CESClient& c = s.client;
    Events& ev = s.ev;
    mirel_test::TempDir dir("mirel_ec");
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("config.bin");
    std::vector<uint8_t> data(2 * 65535 + 8930);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    ASSERT_TRUE(c.SetFolderPathForTx(dir.Path().c_str()));
    ASSERT_TRUE(c.OpenObject(121, 0x12, 1, 0));
    ASSERT_TRUE(ev.Wait([&] { return c.Current().openEcho.objType == 121; }));
    const _GUID ws = c.Current().objectGuid;
    EXPECT_FALSE(c.SendObjectFile(121, ws, 24, ".none"));
    std::string last;
    ASSERT_TRUE(c.GetLasMsg(last));
    EXPECT_EQ(last, std::string("ERR_FOPEN_RB\0", 13));
    const size_t before = server.WaitRecords(0).size();
    ASSERT_TRUE(c.SendObjectFile(121, ws, 24, ".bin"));
    std::vector<std::string> records = server.WaitRecords(before + 1);
    ASSERT_GE(records.size(), before + 1);
    EXPECT_EQ(RecordValue(records[before], "command"), "12");
    EXPECT_EQ(RecordValue(records[before], "length"), std::to_string(48 + data.size()));
    EXPECT_EQ(RecordValue(records[before], "body_size"), std::to_string(data.size()));
    // The COC's option texts travel as bodies after the request.
    _COC_PROPERTY_UTF8 coc{};
    WriteTextField(coc.property, "КОЦ 5");
    const uint32_t unit = (5u << 4) | 9u;
    std::memcpy(coc.property + kCocUnitIdOffset, &unit, 4);
    coc.text1 = "abc";
    coc.text2 = "de";
    ASSERT_TRUE(c.AddNewCOCAndOptions(&coc));
    ASSERT_TRUE(ev.Wait([&] { return !ev.added.empty(); }));
    EXPECT_EQ(ev.added[0].result, 0u);
    EXPECT_EQ(ev.added[0].number, 5u);
    records = server.WaitRecords(before + 2);
    EXPECT_EQ(RecordValue(records[before + 1], "length"), "4640");
    EXPECT_EQ(RecordValue(records[before + 1], "body_size"), "5");
    // A COC property answer brings its texts after the message; they are
    // read whatever callbacks are registered (none here: a protocol error),
    // so the next answer is read in step.
    const size_t errors = ev.codes.size();
    ASSERT_TRUE(c.OpenObject(112, 0x19, 0, 0));
    ASSERT_TRUE(ev.Wait([&] { return c.Current().openEcho.objType == 112; }));
    ASSERT_TRUE(c.GetObjectProperty(112, c.Current().objectGuid, 2, 0, 0));
    ASSERT_TRUE(ev.Wait([&] { return ev.codes.size() == errors + 1; }));
    ASSERT_TRUE(c.GetOpenedObjectsStates());
    ASSERT_TRUE(ev.Wait([&] { return ev.states == 1; }));
    EXPECT_TRUE(c.IsConnected());
}

TEST(EditorClient, AConnectionCutInsideAnAnswerEndsAndConnectsAgain)
{
    EditorServer server("127.0.12.6", "editor_broken");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.Open(server.host()));
    _NavigIdGUID id = Config();
    ASSERT_TRUE(s.client.RequestOpenConfigNameSpace(&id));
    ASSERT_TRUE(s.ev.Wait([&] { return s.client.IsDisconnected(); }));
    // The half-received answer must not reach the callback; the count is still at its initial
    // value.
    EXPECT_EQ(s.ev.nameSpaceCount, -1);
    // Still 0 from the first login, which would let the second Open pass before its own login is
    // answered.
    s.ev.loginResult = -1;
    ASSERT_TRUE(s.Open(server.host()));
    ASSERT_TRUE(s.client.RequestOpenConfigNameSpace(&id));
    ASSERT_TRUE(s.ev.Wait([&] { return s.ev.nameSpaceCount >= 0; }));
    EXPECT_EQ(s.ev.nameSpaceCount, 11);
}

TEST(EditorClient, AnUploadCutByThePeerFailsAndEndsTheConnection)
{
    // The peer takes the request and part of the file, then closes.
    const mirel_test::Bytes hello = mirel_test::Message(3, 2, {}, 0, 0, kMagicEditorServer);
    mirel_test::ScriptedPeer peer("127.0.12.10", 62002);
    peer.Send(hello).Read(kPacketHeaderSize + 48).Read(256 * 1024).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    mirel_test::TempDir dir("mirel_ec");
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("config.bin");
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 64L * 1024 * 1024 - 1, SEEK_SET);
    std::fputc(0, f);
    std::fclose(f);
    Events ev;
    CESClient c;
    c.SetCallbackConnect(&OnConnect, &ev);
    ASSERT_TRUE(c.Connect2("127.0.12.10", 3000, nullptr));
    ASSERT_TRUE(ev.Wait([&] { return c.IsConnected(); }));
    ASSERT_TRUE(c.SetFolderPathForTx(dir.Path().c_str()));
    EXPECT_FALSE(c.SendObjectFile(121, _GUID{}, 24, ".bin"));
    std::string last;
    ASSERT_TRUE(c.GetLasMsg(last));
    EXPECT_TRUE(last == std::string("ERR_SOCKET_WRITE\0", 17) || last == std::string("ERR_IO_SEND_FILE_PART\0", 22))
        << last;
    // The owner hears that the upload broke the connection, as the console's does.
    EXPECT_TRUE(ev.Wait([&] {
        for (int code : ev.codes)
            if (code == mirel::kCodeWriteFailed || code == mirel::kCodeBroken)
                return true;
        return false;
    }));
    EXPECT_TRUE(ev.Wait([&] { return c.IsDisconnected(); })) << "the stream is out of step: the connection ends";
    EXPECT_TRUE(peer.WaitFinished(mirel_test::Millis(5000))) << peer.Error();
}

TEST(EditorClient, ASendThatFailsInItsMiddleEndsTheConnection)
{
    // The peer reads nothing: the message goes out only in part.
    const mirel_test::Bytes hello = mirel_test::Message(3, 2, {}, 0, 0, kMagicEditorServer);
    mirel_test::ScriptedPeer peer("127.0.12.11", 62002);
    peer.SetReceiveBufferSize(4096);
    peer.Send(hello).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Events ev;
    CESClient c;
    c.SetCallbackConnect(&OnConnect, &ev);
    ASSERT_TRUE(c.Connect2("127.0.12.11", 3000, nullptr));
    ASSERT_TRUE(ev.Wait([&] { return c.IsConnected(); }));
    c.Session()->SetMessageStallMs(1000);   // bounds the write too
    std::vector<char> big(32 * 1024 * 1024);
    const mirel_test::Bytes header = mirel_test::Header(3, 4, 0, 0, 0, kMagicEditorServer);
    std::memcpy(big.data(), header.data(), header.size());
    int err = 0;
    EXPECT_FALSE(c.SendCommandEx(big.data(), static_cast<int>(big.size()), &err));
    EXPECT_EQ(err, 34);
    EXPECT_TRUE(ev.Wait([&] { return ev.HasCode(8001); }));
    EXPECT_TRUE(ev.Wait([&] { return c.IsDisconnected(); })) << "the stream is out of step: the connection ends";
}

TEST(EditorClient, TheServersShutdownMessageEndsTheConnectionAsFinishedWork)
{
    // The server announces its shutdown right after the log-in: the first
    // time it keeps the socket open, the second time it closes it.
    EditorServer server("127.0.12.12", "editor_shutdown");
    ASSERT_TRUE(server.ok());
    const char* const rows[] = {"socket kept open", "socket closed"};
    Session s;
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        s.ev.Update([&] {
            s.ev.codes.clear();
            s.ev.texts.clear();
            s.ev.loginResult = -1;
        });
        ASSERT_TRUE(s.Open(server.host()));
        ASSERT_TRUE(s.ev.Wait([&] { return s.ev.HasCode(2); }));
        ASSERT_TRUE(s.ev.Wait([&] { return s.client.IsDisconnected(); }));
        EXPECT_FALSE(s.client.GetCatalog()) << "no request after the server's end";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(s.ev.m);
        EXPECT_EQ(s.ev.codes, (std::vector<int>{0, 2}));
        EXPECT_EQ(s.ev.texts.back(), "The server has finished work");
    }
    for (const std::string& line : server.Records())
        EXPECT_FALSE(RecordValue(line, "group") == "0" && RecordValue(line, "command") == "0") << line;
}

TEST(EditorClient, ARefusalReachesOnlyTheConnectionEvent)
{
    // Each request is refused once in the header status (mostly without a
    // payload), then answered as usual: the refusal is event 8 (116, 122,
    // 123) or 4, the answer's callback runs for the second answer only, and
    // the connection stays.
    EditorServer server("127.0.12.13", "editor_refusals");
    ASSERT_TRUE(server.ok());
    Session s;
    ASSERT_TRUE(s.OpenSelected(server.host()));
    CESClient& c = s.client;
    Events& ev = s.ev;
    c.SetCallbackSetCurConfig(&OnSetCurrent, &ev);
    c.SetCallbackServer(&OnObjectOpened, &OnServerProperty, nullptr, &ev);
    struct Row {
        const char* name;
        std::function<bool()> send;
        int code;
        const char* callback;
    } rows[] = {
        {"open, 116", [&] { return c.OpenObject(115, 1, 0, 0); }, 8, "opened"},
        {"get, 122", [&] { return c.GetObjectProperty(115, c.Current().objectGuid, 2, 0, 0); }, 8, "property"},
        {"add, 123", [&] { return c.AddNewWS(7, "АРМ 7", ""); }, 8, "added"},
        {"delete, 5", [&] { return c.DeleteWS(7, "АРМ 7"); }, 4, "deleted"},
        {"edit mode granted in the payload, 5", [&] { return c.SetPTCEditMode(1); }, 4, "ptc"},
        {"view mode, 116", [&] { return c.SetPTCViewMode(2); }, 8, "ptc"},
        {"make current, 122", [&] { return c.SetSelectedConfigAsCurrent(); }, 8, "current"},
        {"object states, 9", [&] { return c.GetOpenedObjectsStates(); }, 4, "states"},
        {"release, 123", [&] { return c.ReleaseObject(); }, 8, "closed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        size_t codes;
        {
            std::lock_guard<std::mutex> lock(ev.m);
            codes = ev.codes.size();
        }
        const int before = ev.Hits(row.callback);
        ASSERT_TRUE(row.send());
        ASSERT_TRUE(ev.Wait([&] { return ev.codes.size() > codes; }));
        {
            std::lock_guard<std::mutex> lock(ev.m);
            EXPECT_EQ(ev.codes[codes], row.code);
        }
        ASSERT_TRUE(row.send());
        ASSERT_TRUE(ev.Wait([&] { return ev.hits[row.callback] > before; }));
        EXPECT_EQ(ev.Hits(row.callback), before + 1) << "the refused answer reached its callback";
        std::lock_guard<std::mutex> lock(ev.m);
        EXPECT_EQ(ev.codes.size(), codes + 1);
    }
    EXPECT_EQ(ev.ptcEdit, 0) << "the view mode as the second answer gave it";
    EXPECT_TRUE(c.IsConnected());
}

TEST(EditorClient, ACocPropertyAnswerThatIsShortOrLosesItsTextsStillReachesItsCallback)
{
    // The COC's option texts follow its property answer outside the
    // length. A short answer is status 1003 with nothing read after it; texts
    // that do not arrive whole are handed on empty, before the loss.
    EditorServer server("127.0.12.14", "editor_coc_property");
    ASSERT_TRUE(server.ok());
    Session s;
    CESClient& c = s.client;
    Events& ev = s.ev;
    struct Row {
        const char* name;
        bool newConnection;
        uint32_t status;
        bool record, texts;
        const char* text1;
        int loss;   // the connection event after the callback, 0 for none
    } rows[] = {
        {"answer of 4000 payload bytes", true, 1003, false, false, "", 0},
        {"whole answer", false, 0, true, true, "опции=1", 0},
        {"connection closed inside the texts", false, 0, true, true, "", mirel::kCodeBroken},
        {"texts stop arriving", true, 0, true, true, "", mirel::kCodeMessageStalled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.newConnection) {
            ev.Update([&] { ev.loginResult = -1; ev.configTree.clear(); });
            ASSERT_TRUE(s.OpenSelected(server.host()));
            c.SetCallbackCOC(&OnObjectOpened, &OnCocProperty, nullptr, nullptr, &ev);
            c.Session()->SetMessageStallMs(1000);
            const int opened = ev.Hits("opened");
            ASSERT_TRUE(c.OpenObject(112, 0x19, 0, 0));
            ASSERT_TRUE(ev.Wait([&] { return ev.hits["opened"] > opened; }));
        }
        ev.Update([&] { ev.order.clear(); });
        ASSERT_TRUE(c.GetObjectProperty(112, c.Current().objectGuid, 2, 0, 0));
        ASSERT_TRUE(ev.Wait([&] { return !ev.order.empty(); }));
        if (row.loss) {
            ASSERT_TRUE(ev.Wait([&] { return c.IsDisconnected(); }));
        } else {
            // Anything the answer would still cause has come with the next one.
            const int states = ev.Hits("states");
            ASSERT_TRUE(c.GetOpenedObjectsStates());
            ASSERT_TRUE(ev.Wait([&] { return ev.hits["states"] > states; }));
        }
        std::lock_guard<std::mutex> lock(ev.m);
        std::vector<std::string> expected{"coc property"};
        if (!row.loss)
            expected.push_back("states");
        if (row.loss)
            expected.push_back("code " + std::to_string(row.loss));
        EXPECT_EQ(ev.order, expected);
        const Events::CocProperty& got = ev.cocProperties.back();
        EXPECT_EQ(got.status, row.status);
        EXPECT_EQ(got.record, row.record);
        EXPECT_EQ(got.texts, row.texts);
        EXPECT_EQ(got.text1, row.text1);
        EXPECT_EQ(got.text2, "");
        EXPECT_EQ(c.IsConnected(), row.loss == 0);
    }
}

// Goes through the life of the one client behind the free functions: before creation calls are
// refused, creating twice succeeds both times, and after closing calls are refused again.
TEST(EditorFunctions, WithoutAClientNothingHappensAndCloseJoinsTheThread)
{
    ECloseEditorClient();
    EXPECT_FALSE(EShutdown());
    EXPECT_FALSE(ESGetCatalog());
    EXPECT_EQ(EIniteCallbackConnect(&OnConnect, nullptr), 0);
    EXPECT_FALSE(EConnectToMIRELByCharIP("127.0.12.7", 1000, nullptr));
    EXPECT_FALSE(ECreateTreeConcreteConfig());
    EXPECT_EQ(ECreateEditorClient(), 1);
    EXPECT_EQ(ECreateEditorClient(), 1);

    EditorServer server("127.0.12.7");
    ASSERT_TRUE(server.ok());
    Events ev;
    EXPECT_EQ(EIniteCallbackConnect(&OnConnect, &ev), 1);
    EXPECT_EQ(EIniteCallbackLogIn(&OnLogin, &ev), 1);
    EXPECT_FALSE(ESSetFolderPathForTx("/tmp"));   // not connected yet
    ASSERT_TRUE(EConnectToMIRELByCharIP("127.0.12.7", 3000, nullptr));
    // Waits for the connection report, since the steps below need an established connection.
    ASSERT_TRUE(ev.Wait([&] { return ev.HasCode(0); }));
    EXPECT_TRUE(ESetFolderPathForTx("/tmp"));
    ASSERT_TRUE(ELogIn("admin", "Admin123!", 0));
    ASSERT_TRUE(ev.Wait([&] { return ev.loginResult == 0; }));
    ECloseEditorClient();
    // Read after close has returned, when the count must be final. The pause then gives a stray
    // callback time to show itself; it would write into ev, which lives on this test's stack.
    const int calls = ev.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ev.calls.load(), calls) << "a callback ran after close returned";
    EXPECT_FALSE(ESGetCatalog());
}

// The readers get an untyped pointer and a type number. A row succeeds when the number fits both
// the node and the reader's tree; a wrong tree, a wrong number or a null node gives 0.
TEST(EditorFunctions, NodeReadersCheckTheTypeBeforeReading)
{
    RootHolder root(7, "Корень", "", "");
    WSHolder ws(0x12, "АРМ", "d", "{g}");
    uint32_t id = 0;
    std::string text;
    struct Row {
        void* node;
        int type;
        bool navigator;
        int expect;
    } rows[] = {
        {&root, 113, true, 1}, {&root, 113, false, 0}, {&ws, 121, false, 1}, {&ws, 121, true, 0},
        {&ws, 113, true, 0},   {nullptr, 113, true, 0}, {&root, 121, false, 0},
    };
    for (const Row& r : rows) {
        // Reset for each row, so an id left by the previous success cannot hide a refused call
        // that wrote nothing.
        id = 0;
        const int got = r.navigator ? ESGetNavigNodeID(r.node, r.type, &id) : ESGetConfigNodeID(r.node, r.type, &id);
        EXPECT_EQ(got, r.expect) << r.type << " " << r.navigator;
        // On success the id is the holder's own, 7 for the root and 0x12 for the workstation; on
        // refusal it must be untouched.
        EXPECT_EQ(id, got ? (r.node == &root ? 7u : 0x12u) : 0u);
    }
    EXPECT_EQ(ESGetConfigNodeDescUTF8(&ws, 121, &text), 1);
    EXPECT_EQ(text, "АРМ");
    EXPECT_EQ(ESGetConfigNodeGUIDUTF8(&ws, 121, &text), 1);
    EXPECT_EQ(text, "{g}");
    EXPECT_EQ(ESGetNavigNodeDescExUTF8(&root, 113, &text), 1);
    EXPECT_EQ(text, "");
}
