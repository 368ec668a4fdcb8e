// The editor client's connection events and server statuses, and answers fed
// through the session's framing without a socket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eclientsession.h"
#include "esclient.h"

namespace {

// Drives the editor client's event handling without a server and checks what its callbacks
// receive. The first test calls the client's connection and error entry points directly; the
// second builds raw answers with Message and feeds them to a CESClientSession, whose static
// handlers pass them to the client and on to the callbacks here. Those callbacks write into one
// Seen, handed over as user data, where a number still at -1 means that its callback has not run.
// Results are read right after each call, with no waiting or locking.
struct Seen {
    std::vector<int> codes;
    std::vector<std::string> texts;
    int nameSpace = -1;
    int ptcCode = -1;
    int abonents = -1;
};

bool OnConnect(int code, const char* text, int length, void* ud)
{
    auto* s = static_cast<Seen*>(ud);
    s->codes.push_back(code);
    s->texts.emplace_back(text, static_cast<size_t>(length));
    return true;
}
void OnNameSpace(int, _NavigIdGUID*, unsigned char*, _NS_CONFIG_NODE_EX_UTF8*, int count, void* ud)
{
    static_cast<Seen*>(ud)->nameSpace = count;
}
void OnPtc(_PTC_MODE_STATE* s, unsigned long, void* ud) { static_cast<Seen*>(ud)->ptcCode = static_cast<int>(s->code); }
bool OnAbonents(int, unsigned, _ABONENT_INFO_UTF8*, unsigned count, unsigned long, void* ud)
{
    static_cast<Seen*>(ud)->abonents = static_cast<int>(count);
    return true;
}

// The payload stays zero-filled and h.length counts it without the header, so a test picks only
// its size and status. Message(1, 10, 1270) yields kPacketHeaderSize + 1270 bytes.
std::vector<uint8_t> Message(unsigned group, unsigned command, size_t payload, uint32_t status = 0)
{
    PacketHeader h;
    h.magic = kMagicEditorServer;
    h.setGroupCommand(group, command);
    h.status = status;
    h.length = static_cast<int32_t>(payload);
    std::vector<uint8_t> m(kPacketHeaderSize + payload);
    h.encode(m.data());
    return m;
}

// A client whose handlers are fed through a session of their own.
struct Fed {
    // Members are destroyed in reverse order, so session goes before client, whose address it was
    // given, and seen outlives both.
    Seen seen;
    CESClient client;
    CESClientSession session;
    Fed()
    {
        client.SetCallbackConnect(&OnConnect, &seen);
        client.SetCallbackConfigNS(&OnNameSpace, &seen);
        client.SetCallbackPTCMode(&OnPtc, &seen);
        client.IniteCallbackGetAbonents(&OnAbonents, &seen);
        session.SetCallbackCommon(&CESClient::ES_CommServConnetCallback, &CESClient::ES_CommServGetNavigCallback,
                                  &CESClient::ES_CommServGetConfigTreeCallback,
                                  &CESClient::ES_CommServGetConfigNSCallback, &CESClient::ES_CommServGetObjectCallback,
                                  nullptr, &CESClient::ES_CommServEnterCallback, &client);
    }
    int Feed(const std::vector<uint8_t>& bytes) { return session.Consume(bytes.data(), bytes.size()); }
};

}  // namespace

TEST(EditorEvents, CodesTheirTextsAndTheState)
{
    CESClient client;
    Seen seen;
    client.SetProcConnect();
    client.ESRunCommServConnect(0);
    EXPECT_EQ(client.State(), kClientConnecting) << "no callback: not connected";
    client.SetCallbackConnect(&OnConnect, &seen);
    struct Case {
        int code;
        const char* text;
        int state;
    } cases[] = {
        {0, "Were connected to the server.", kClientConnected},
        {7014, "Errore IO", kClientConnected},
        {8, "Do not permission. The server has broken off connection", kClientConnected},
        {5, "Connection timeout", kClientConnected},
        {60001, "Errore IO", kClientConnected},
    };
    // The row with code 0 moves the client to connected; the later codes bring their text but must
    // leave that state alone. 7014 and 60001 share one text.
    for (const Case& c : cases) {
        client.ESRunCommServConnect(c.code);
        ASSERT_FALSE(seen.texts.empty());
        EXPECT_EQ(seen.texts.back(), c.text) << c.code;
        EXPECT_EQ(seen.codes.back(), c.code);
        EXPECT_EQ(client.State(), c.state) << c.code;
    }
    const size_t before = seen.codes.size();
    client.ESRunCommServConnect(-1);
    EXPECT_EQ(client.State(), kClientDisconnected);
    EXPECT_EQ(seen.codes.size(), before) << "-1 reaches no callback";
    struct Status {
        int status, code;
    } statuses[] = {{116, 8}, {122, 8}, {123, 8}, {1, 4}, {5, 4}};
    // Server statuses become event codes: 116, 122 and 123 arrive as 8, while 1 and 5 arrive as 4.
    for (const Status& s : statuses) {
        client.ProcErrFromServer(s.status);
        EXPECT_EQ(seen.codes.back(), s.code) << s.status;
    }
}

TEST(EditorEvents, AnswersThroughTheFramingAtTheirSizes)
{
    Fed f;
    // A name space of two nodes, then one with a status: only the event.
    EXPECT_EQ(f.Feed(Message(1, 10, 254 + 2 * 508)), 0);
    EXPECT_EQ(f.seen.nameSpace, 2);
    f.seen.nameSpace = -1;
    EXPECT_EQ(f.Feed(Message(1, 10, 254, 122)), 0);
    EXPECT_EQ(f.seen.nameSpace, -1);
    EXPECT_EQ(f.seen.codes.back(), 8);
    // PTC: 8 bytes exactly, else code 7.
    EXPECT_EQ(f.Feed(Message(1, 27, 8)), 0);
    EXPECT_EQ(f.seen.ptcCode, 0);
    EXPECT_EQ(f.Feed(Message(1, 28, 4)), 0);
    EXPECT_EQ(f.seen.ptcCode, 7);
    // Object slot lengths: one short and one over are protocol errors.
    struct Case {
        unsigned command;
        size_t size;
        bool error;
    } cases[] = {{13, 792, false}, {13, 791, true}, {13, 793, true}, {15, 280, false}, {15, 279, true},
                 {14, 533, true},  {41, 4640, false}, {41, 4639, true}, {8, 47, true}, {5, 43, true},
                 {36, 27, true},   {12, 48, true}};
    for (const Case& c : cases) {
        const size_t before = f.seen.codes.size();
        EXPECT_EQ(f.Feed(Message(1, c.command, c.size)), 0) << c.command;
        const bool error = f.seen.codes.size() > before && f.seen.codes.back() == 4;
        EXPECT_EQ(error, c.error) << c.command << " " << c.size;
    }
    // An unexpected answer of group 0 or 1 ends the connection after its
    // payload, as a protocol error.
    EXPECT_EQ(f.Feed(Message(0, 6, 10)), mirel::kCodeProtocolError);
    f.session.ResetStream();
    EXPECT_EQ(f.Feed(Message(1, 26, 3)), mirel::kCodeProtocolError);
    f.session.ResetStream();
    // Another magic ends it with 60001.
    std::vector<uint8_t> wrong = Message(1, 10, 0);
    wrong[0] = 0x07;
    EXPECT_EQ(f.Feed(wrong), 60001);
}
