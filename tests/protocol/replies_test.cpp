// Replies fed through the real session from the scripted peer: each
// callback's arguments, the status table, and malformed replies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "baseholder.h"
#include "dirnavigatorfactory.h"
#include "protocol_fixture.h"

using namespace prototest;
using mirel_test::ScriptedPeer;

namespace {

// Everything the callbacks saw, one line each, in order.
std::mutex g_mutex;
// Filled by the callbacks on the client's receive thread while the test thread polls it, so each
// access, the clearing in SetUp included, takes g_mutex first.
std::vector<std::string> g_log;

void Log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.push_back(line);
}

// Returns a copy made under the lock, so a test can go through the lines while further callbacks
// still append.
std::vector<std::string> Logged()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log;
}

template <typename... Args>
std::string Format(const char* fmt, Args... args)
{
    // Longer lines are cut at 511 characters. The arguments go straight to snprintf, so their
    // types must match the format and strings have to be passed as c_str().
    char text[512];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// Only its address is used, and the callbacks ignore it.
int g_ud;   // user data of every registration

bool OnConnect(int code, const char* text, int, void*)
{
    // Code 0, the successful connection, is not logged, so the expected lists hold no line for it
    // and any event in them is an error.
    if (code != 0)
        Log(Format("event %d %s", code, text));
    return true;
}
bool OnLogin(int code, unsigned result, _ACS_USER_PERMISSION_UTF8* perm, _ServerStateAS* state, void*)
{
    // Reads one value out of each record: LoginReply sets rights to 0x10 and byte 11 of the state
    // to 9, which gives "login 0 0 Администратор 16 9". A shifted record would change the numbers.
    Log(Format("login %d %u %s %u %u", code, result, ReadTextField(perm->userName).c_str(), perm->rights,
               unsigned(state->bytes[11])));
    return true;
}
bool OnLogout(int code, void*)
{
    Log(Format("logout %d", code));
    return true;
}

// A tree's shape: type letters and ids, children in brackets.
std::string Shape(BaseHolder* node)
{
    if (!node)
        return "-";
    // The node type doubles as the letter that marks it in the tree text, so it can be printed as
    // a character.
    std::string s(1, static_cast<char>(node->GetNodeType()));
    uint32_t id = 0;
    const int t = node->GetNodeType();
    // The id is asked for with the node's own type and is left out when the reader refuses that
    // type.
    if (ASGetNavigNodeID(node, t, &id))
        s += std::to_string(id);
    if (!node->GetChildren().empty()) {
        s += "(";
        for (BaseHolder* c : node->GetChildren())
            s += Shape(c);
        s += ")";
    }
    return s;
}

bool OnNavigator(int status, void* header, void* root, void*)
{
    // A tree that could not be read arrives as a null header. The callback returns before it
    // touches the header or the root.
    if (!header) {
        Log(Format("navigator %d none", status));
        return true;
    }
    auto* h = static_cast<_NavigHeaderASbyUTF8*>(header);
    // The record carries the reply's packet header in its encoded form, so the command has to be
    // decoded out of it.
    PacketHeader ph = PacketHeader::decode(h->header);
    std::string desc;
    ASGetNavigNodeDescUTF8(root, OBJ_ROOT, &desc);
    Log(Format("navigator %d cmd %u result %u tree %s desc %s", status, ph.command(), h->requestResult,
               Shape(static_cast<BaseHolder*>(root)).c_str(), desc.c_str()));
    return true;
}
bool OnWorkSet(int status, void*, void* root, void*)
{
    Log(Format("workset %d %s", status, Shape(static_cast<BaseHolder*>(root)).c_str()));
    return true;
}
bool OnLogList(_NavigIdGUID* id, unsigned length, unsigned char* list, void*)
{
    Log(Format("loglist %u %u %s", id->projectId, length, list ? reinterpret_cast<char*>(list) : "null"));
    return true;
}
bool OnNotifyList(_NavigIdGUID* id, unsigned length, unsigned char* list, void*)
{
    Log(Format("notifylist %u %u %s", id->projectId, length, list ? reinterpret_cast<char*>(list) : "null"));
    return true;
}
void OnPtc(_PTC_MODE_STATE* state, unsigned long param, void*)
{
    Log(Format("ptc %u %u %lu", state->code, unsigned(state->editMode), param));
}
bool OnUserList(int status, unsigned lastId, unsigned count, _ACS_USER_DATA_UTF8* records, void*)
{
    // Prints the last record, not the first, so both the count and the spacing of the records must
    // be right: with three records the login "oper" stands in the third. A non-null array with a
    // count of 0 would index before its start.
    Log(Format("users %d %u %u %s", status, lastId, count, records ? ReadTextField(records[count - 1].login).c_str() : "null"));
    return true;
}
bool OnOpenAccess(unsigned status, _CurAccessRequest* r, bool edit, void*)
{
    Log(Format("access %u kind %u edit %d", status, r->kind, int(edit)));
    return true;
}
bool OnSaveUsers(_CurAccessRequest* r, _ACS_USER_DATA_UTF8* records, void*)
{
    Log(Format("saved %u %s", r->p1, records ? "records" : "null"));
    return true;
}
bool OnExport(_NavigIdGUIDEX* id, long size, std::string path, unsigned long param, void*)
{
    Log(Format("export %u %ld [%s] %lu", id->projectId, size, path.c_str(), param));
    return true;
}
bool OnNeedUpdate(int status, unsigned command, void*)
{
    Log(Format("needupdate %d %u", status, command));
    return true;
}
bool OnSessions(int status, unsigned count, _ACS_SESSION_DATA_UTF8* records, void*)
{
    Log(Format("sessions %d %u %s", status, count, records ? "records" : "null"));
    return true;
}

// Builds one node record: the id padded to ten places, the packed description, and two empty
// fields. Ten digits hold the largest uint32_t, so the text takes 12 characters and its zero and
// fits in head.
std::string Record(uint32_t id, const std::string& desc)
{
    char head[16];
    std::snprintf(head, sizeof head, "[%10u]", id);
    return std::string(head) + "[" + ProcPackCharToHex(desc) + "][][]";
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Lays out a login reply: three numbers, the two texts, the result, the permission record and the
// server state. The second and third numbers are the text lengths with their zeros counted, 6 for
// "admin" and 3 for "pw".
Bytes LoginReply(const std::string& user, const std::string& password, uint32_t result, bool cut = false)
{
    Bytes p = Concat({U32(600), U32(uint32_t(user.size() + 1)), U32(uint32_t(password.size() + 1))});
    p.insert(p.end(), user.begin(), user.end());
    p.push_back(0);
    p.insert(p.end(), password.begin(), password.end());
    p.push_back(0);
    _ACS_USER_PERMISSION_UTF8 perm{};
    WriteTextField(perm.userName, "Администратор");
    perm.rights = 0x10;
    _ServerStateAS state{};
    state.bytes[11] = 9;
    p = Concat({p, U32(result), BytesOf(perm), BytesOf(state)});
    // Drops the last byte of the state before the message is framed. The header then matches the
    // shortened payload, and the messages behind it in the stream stay in step.
    if (cut)
        p.resize(p.size() - 1);
    return Message(5, 0, p);
}

// The client is process-wide, so each test creates its own and closes it again. Callbacks are
// registered in SetUp, before Play connects, so no reply can arrive ahead of its callback.
class RepliesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // Cleared before the client exists, while nothing can be logging yet.
            std::lock_guard<std::mutex> lock(g_mutex);
            g_log.clear();
        }
        ACreateAdminClient();
        AIniteCallbackConnect(&OnConnect, &g_ud);
        AIniteCallbackLogIn(&OnLogin, &g_ud);
        AIniteCallbackLogOut(&OnLogout, &g_ud);
        AIniteCallbackNavigator(&OnNavigator, &g_ud);
        AIniteCallbackWorkConfigSet(&OnWorkSet, &g_ud);
        AIniteCallbacksCfgSet(&OnLogList, &OnNotifyList, &g_ud);
        AIniteCallbackPTCMode(&OnPtc, &g_ud);
        AIniteCallbackUserList(&OnUserList, &g_ud);
        AIniteCallbackOpenAccessMng(&OnOpenAccess, &g_ud);
        AIniteCallbackSaveUserList(&OnSaveUsers, &g_ud);
        AIniteCallbackExportCfg(&OnExport, &g_ud);
        AIniteCallbackNeedUpdate(&OnNeedUpdate, &g_ud);
        AIniteCallbackSessionList(&OnSessions, &g_ud);
    }
    // Closes the client for a test that ends without Play. After Play this is a second close,
    // which therefore has to be harmless.
    void TearDown() override { ACloseAdminClient(); }

    // Plays the stream after the session message and waits for `lines`.
    std::vector<std::string> Play(int host, const Bytes& stream, size_t lines)
    {
        const std::string address = Address(host);
        ScriptedPeer peer(address, 62001);
        // The session message comes first, then the replies under test. The stall keeps the
        // connection open, so a close by the peer does not add an event of its own.
        peer.Send(Message(3, 2)).Send(stream).Stall();
        EXPECT_TRUE(peer.Start()) << peer.Error();
        EXPECT_TRUE(AConnectToMIRELByCharIP(address.c_str(), 3000, nullptr));
        // Waits for at least the given number of lines. Too few end in a failure that shows how
        // many came, and the test goes on.
        EXPECT_TRUE(WaitUntil([&] { return Logged().size() >= lines; })) << Logged().size();
        // Time for lines that should not come: the wait above ends at the expected number, and an
        // extra line would otherwise slip past the comparison.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Taken before the close, so that whatever closing might log stays out of the result.
        const std::vector<std::string> seen = Logged();
        ACloseAdminClient();   // joins the receive thread before the peer goes
        return seen;
    }
};

}  // namespace

TEST_F(RepliesTest, EachCallbackGetsItsArguments)
{
    _NavigIdGUIDRenameUTF8 rename{};
    rename.id.result = 17;
    // A node is written as "(|", its letter and record, "|", its children and ")". Here q holds w
    // 7 and w 9, and w 7 holds e 8, which Shape prints as q0(w7(e8)w9).
    const std::string tree = "(|q " + Record(0, "Репозиторий") + "|(|w " + Record(7, "P") + "|(|e " + Record(8, "S") +
                             "|))(|w " + Record(9, "Q") + "|))";
    // In this reply the result stands behind the tree: the trailing 5 is logged as "result 5". The
    // rename reply carries its 17 in the record in front of the tree.
    Bytes addProject = Concat({Bytes(480, 0), Text("(|q " + Record(0, "") + "|)"), U32(5)});
    _NavigIdGUID listId{};
    listId.projectId = 3;
    _CurAccessRequest users{};
    users.kind = 2;
    // p1 is the number of records that follow and p2 the last id, logged as "users 0 42 3".
    users.p1 = 3;
    users.p2 = 42;
    _ACS_USER_DATA_UTF8 records[3] = {};
    WriteTextField(records[2].login, "oper");
    // The same command as the user list, but with kind 1 and no records: it must reach the access
    // callback with edit set, not the list callback.
    _CurAccessRequest edit{};
    edit.kind = 1;
    edit.p1 = 1;
    _CurAccessRequest saved{};
    saved.kind = 2;
    saved.p1 = 0;
    // 40 + 4 + 4 = 48 bytes, ending in code 0 and edit mode 1. The message before it in the stream
    // has just 40 bytes and is expected as code 7 without edit mode.
    Bytes ptc48 = Concat({Bytes(40, 0), U32(0), Bytes{1, 0, 0, 0}});
    // 4 + 4 + 4 + 16 + 8 = 36 bytes with project 6. The malformed replies use 35, one byte less,
    // for the same command.
    Bytes exportReply = Concat({U32(0), U32(6), U32(0), Bytes(16, 0), U64(0)});

    const Bytes stream = Concat({
        LoginReply("admin", "pw", 0),
        Message(5, 1),
        Message(0, 5, Concat({BytesOf(rename), Text(tree)})),
        Message(0, 1, addProject),
        Message(0, 24, Text("(|q " + Record(0, "") + "|(|r " + Record(11, "C") + "|))")),
        Message(0, 0, {}),
        Message(0, 41, Concat({BytesOf(listId), Text("ab")})),
        Message(0, 43, Concat({BytesOf(listId), Text("1.2.3.4;"), Bytes{0}})),
        Message(0, 28, Bytes(40, 0), 0, 5),
        Message(0, 29, ptc48, 0, 6),
        Message(5, 2, Concat({BytesOf(users), BytesOf(records)})),
        Message(5, 2, BytesOf(edit)),
        Message(5, 4, BytesOf(saved)),
        Message(0, 50, exportReply, 0, 3),
        Message(3, 8, {}, 0),
        Message(4, 0, U32(0)),
        Message(4, 0, Concat({U32(2), Bytes(10, 0)})),
    });
    // One line for each message, in the order sent: 17 of each. A new message needs its line at
    // the same place, since the lists are compared as a whole.
    const std::vector<std::string> expected = {
        "login 0 0 Администратор 16 9",
        "logout 0",
        "navigator 0 cmd 5 result 17 tree q0(w7(e8)w9) desc Репозиторий",
        "navigator 0 cmd 1 result 5 tree q0 desc ",
        "workset 0 q0(r11)",
        "navigator -1 none",
        "loglist 3 0 null",
        "notifylist 3 9 1.2.3.4;",
        "ptc 7 0 5",
        "ptc 0 1 6",
        "users 0 42 3 oper",
        "access 0 kind 1 edit 1",
        "saved 0 null",
        "export 6 0 [] 3",
        "needupdate 0 8",
        "sessions 0 0 null",
        "sessions 0 2 records",
    };
    EXPECT_EQ(Play(20, stream, expected.size()), expected);
}

TEST_F(RepliesTest, ServerStatusBecomesAnEvent)
{
    Bytes stream;
    // 116, 122 and 123 become the refusal event, the other three the protocol error. The usual
    // callback must stay silent, so each message leaves exactly one line.
    const uint32_t statuses[] = {116, 122, 123, 1, 5, 201};
    for (uint32_t s : statuses)
        stream = Concat({stream, Message(0, 5, Bytes(600, 0), s)});
    // The same mapping has to hold for other commands: 122 on a user list is a refusal, 7 on a
    // configuration set a protocol error.
    stream = Concat({stream, Message(5, 2, Bytes(44, 0), 122), Message(0, 24, Bytes(30, 0), 7)});
    const std::string deny = "event 8 Do not permission. The server has broken off connection";
    const std::string proto = "event 4 Error of the protocol of an exchange";
    const std::vector<std::string> expected = {deny, deny, deny, proto, proto, proto, deny, proto};
    EXPECT_EQ(Play(21, stream, expected.size()), expected);
}

TEST_F(RepliesTest, MalformedRepliesAreProtocolErrors)
{
    _CurAccessRequest users{};
    users.kind = 2;
    // Multiplied by any record size above two bytes, this count no longer fits in 32 bits, so it
    // has to be checked against the 980 bytes present without letting the product wrap.
    users.p1 = 0x7FFFFFFF;   // count far beyond the payload
    _CurAccessRequest lists{};
    lists.kind = 6;
    // The third of the five numbers claims 1000 while nothing follows them that could back it.
    Bytes listPayload = Concat({BytesOf(lists), U32(0), U32(0), U32(1000), U32(0), U32(0)});
    _CurAccessRequest saved{};
    saved.kind = 7;
    saved.p1 = 2;
    saved.p3 = 1;
    // Added in 32 bits, the two lengths wrap to 0xFFFFFFE0, and read as signed each is -16. A
    // check in narrow or signed arithmetic could let them through and read far beyond the 800
    // bytes.
    Bytes loginHuge = Concat({U32(0), U32(0xFFFFFFF0u), U32(0xFFFFFFF0u), Bytes(800, 0)});

    const Bytes stream = Concat({
        LoginReply("admin", "pw", 0, true),   // one byte short
        Message(5, 0, loginHuge),             // lengths far beyond
        Message(5, 0, Bytes(8, 0)),           // too short for the lengths
        Message(5, 2, Concat({BytesOf(users), Bytes(980, 0)})),
        Message(5, 3, listPayload),
        Message(5, 4, Concat({BytesOf(saved), Bytes(84, 0)})),
        Message(5, 2, Bytes(43, 0)),
        Message(5, 5, Bytes(44, 0)),
        Message(0, 50, Bytes(35, 0)),
        Message(4, 0, Concat({U32(5), Bytes(3, 0)})),   // five sessions in three bytes
        Message(0, 1, Bytes(2, 0)),
        Message(0, 5, Bytes(10, 0)),          // echo only, no tree
        Message(0, 5, Concat({Bytes(508, 0), Text("((|q|)|(|")})),
    });
    const std::string proto = "event 4 Error of the protocol of an exchange";
    const std::vector<std::string> expected = {proto, proto, proto, proto, proto, proto, proto,
                                               proto, proto, proto, proto, "navigator -1 none", "navigator -1 none"};
    const std::vector<std::string> got = Play(22, stream, expected.size());
    // Guards the indexing below: the loop reads entries 0 to 11, so at least 12 have to be there.
    ASSERT_GE(got.size(), expected.size() - 1);
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
}

TEST(NodeReaders, CheckTheTypeTheCallerNames)
{
    const std::string record = Record(7, "Проект");
    // No client is created in the node tests, so they set up the factory's types themselves before
    // the first create.
    CASClient::TypeFactoryInit();
    BaseHolder* project = g_factoryAS.create(OBJ_PROJECT, record);
    ASSERT_NE(project, nullptr);
    std::string out = "unchanged";
    uint32_t id = 0;
    EXPECT_EQ(ASGetNavigNodeDescUTF8(project, OBJ_PROJECT, &out), 1);
    EXPECT_EQ(out, "Проект");
    EXPECT_EQ(ASGetNavigNodeID(project, OBJ_PROJECT, &id), 1);
    EXPECT_EQ(id, 7u);
    // Reset because it holds the project's description by now. The refused reads that follow must
    // all leave it alone, which the last comparison checks.
    out = "unchanged";
    EXPECT_EQ(ASGetNavigNodeDescUTF8(project, OBJ_GROUP, &out), 0) << "type 122 is not readable";
    EXPECT_EQ(ASGetNavigNodeDescUTF8(project, OBJ_CONFIG, &out), 0) << "a project is no configuration";
    EXPECT_EQ(ASGetNavigNodeDescUTF8(nullptr, OBJ_PROJECT, &out), 0);
    EXPECT_EQ(ASGetNavigNodeGUIDUTF8(project, OBJ_ROOT, &out), 0);
    EXPECT_EQ(out, "unchanged");
    // The node came straight from the factory, so the test owns it and has to release it.
    ReleaseNavigatorTree(project);
}

TEST(NodeReaders, EveryFieldOfAConfiguration)
{
    // The fields in order: id, description, extended description, GUID. The id is padded to ten
    // places, and the three texts are packed so that their own characters cannot be mistaken for
    // the brackets around the fields.
    const std::string record = "[     65537][" + ProcPackCharToHex("Основная") + "][" + ProcPackCharToHex("Днём") + "][" +
                               ProcPackCharToHex("{30000000-0000-4000-8000-000000000001}") + "]";
    CASClient::TypeFactoryInit();
    BaseHolder* config = g_factoryAS.create(OBJ_CONFIG, record);
    ASSERT_NE(config, nullptr);
    std::string desc, descEx, guid;
    uint32_t id = 0;
    EXPECT_EQ(ASGetNavigNodeDescUTF8(config, OBJ_CONFIG, &desc), 1);
    EXPECT_EQ(ASGetNavigNodeDescExUTF8(config, OBJ_CONFIG, &descEx), 1);
    EXPECT_EQ(ASGetNavigNodeGUIDUTF8(config, OBJ_CONFIG, &guid), 1);
    EXPECT_EQ(ASGetNavigNodeID(config, OBJ_CONFIG, &id), 1);
    EXPECT_EQ(desc, "Основная");
    EXPECT_EQ(descEx, "Днём");
    EXPECT_EQ(guid, "{30000000-0000-4000-8000-000000000001}");
    EXPECT_EQ(id, 65537u);
    EXPECT_EQ(ASGetNavigNodeDescExUTF8(config, OBJ_CONFIG, nullptr), 0) << "nowhere to put it";
    // The right node with the wrong type named: a configuration is not a configuration set, so the
    // id is refused although the node has one.
    EXPECT_EQ(ASGetNavigNodeID(config, OBJ_CONFIG_SET, &id), 0);
    ReleaseNavigatorTree(config);
}

namespace {
std::atomic<bool> g_closedInCallback{false};
std::atomic<int> g_loginsAfterClose{0};

bool CloseOnConnected(int code, const char*, int, void*)
{
    if (code == 0) {
        // Runs on the receive thread, which cannot join itself, so this close has to leave the
        // freeing to that thread. The flag is set after the close has returned, so the test sees a
        // null g_pRemoteAClient once it is true.
        ACloseAdminClient();
        g_closedInCallback.store(true);
    }
    return true;
}
// Should stay uncalled: it counts logins delivered after the close.
bool CountLogin(int, unsigned, _ACS_USER_PERMISSION_UTF8*, _ServerStateAS*, void*)
{
    g_loginsAfterClose.fetch_add(1);
    return true;
}
}  // namespace

TEST(CloseFromCallback, ClientGoesSilentAndIsFreedByItsThread)
{
    const std::string address = Address(23);
    ScriptedPeer peer(address, 62001);
    // The peer waits for one message from the client, the shutdown, and only then sends a login
    // reply. That reply is the bait: it reaches a client already closed and must not lead to a
    // callback.
    peer.Send(Message(3, 2)).ReadMessage().Send(LoginReply("admin", "pw", 0)).Delay(std::chrono::milliseconds(100)).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    ACreateAdminClient();
    AIniteCallbackConnect(&CloseOnConnected, &g_ud);
    AIniteCallbackLogIn(&CountLogin, &g_ud);
    ASSERT_TRUE(AConnectToMIRELByCharIP(address.c_str(), 3000, nullptr));
    ASSERT_TRUE(WaitUntil([] { return g_closedInCallback.load(); }));
    EXPECT_EQ(g_pRemoteAClient, nullptr);
    // The script has to be finished before Received is compared, so that the message is there in
    // full.
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    EXPECT_EQ(peer.Received(), Message(3, 1)) << "the shutdown message went out";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the thread ends and frees the client
    EXPECT_EQ(g_loginsAfterClose.load(), 0) << "no callback after the close";
}
