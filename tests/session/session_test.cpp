// The admin session over loopback TCP against the scripted peer: reported
// codes and their order, dispatch to the slots, and the thread's lifetime.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "session_fixture.h"

using namespace sessiontest;
using mirel_test::ScriptedPeer;

namespace {

// The port is 62001 throughout, so the peers are told apart by loopback host: Address(40) gives
// 127.0.2.40.
std::string Address(int host) { return "127.0.2." + std::to_string(host); }

struct Attempt {
    // The recorder outlives the session, whose end reports to it.
    Recorder recorder;
    // Declared after the recorder because members are destroyed in reverse order. The pointer lets
    // a test end the session early with reset() and still read the recorder.
    std::unique_ptr<CASClientSession> session = std::make_unique<CASClientSession>();

    bool Start(const std::string& address, uint32_t timeoutMs = 3000)
    {
        // Callbacks and address are set before Run, since reports can begin as soon as it starts.
        // A true result means only that the attempt started; its outcome arrives as codes.
        recorder.Attach(*session);
        session->IniteIP(Ip(address.c_str()), timeoutMs);
        return session->Run(nullptr);
    }
};

}  // namespace

TEST(AdminSession, StreamsGiveTheirCodesAndSlots)
{
    const Bytes fileNotFoundPayload = Pattern(60, 3);
    // The expected delivery keeps the 24-byte header with its length of 60 but has status 0
    // instead of the 201 sent. Only the first 48 payload bytes remain, and the marker text follows
    // them.
    Bytes fileExpected = Concat({Header(1, 11, 60, 0), Bytes(fileNotFoundPayload.begin(), fileNotFoundPayload.begin() + 48)});
    const char marker[] = "ERR_FILE_NOTFOUND";
    // sizeof counts the terminating zero, so 18 bytes are appended and the whole message is 24 +
    // 48 + 18 = 90 bytes.
    fileExpected.insert(fileExpected.end(), marker, marker + sizeof marker);

    // Each row pairs raw bytes from the peer with the full list of codes and deliveries. Rows with
    // no slots also prove that nothing was dispatched: in "close mid-payload" the header promises
    // 100 bytes and 50 arrive, so no slot is called.
    struct Case {
        const char* name;
        Bytes stream;
        // True makes the peer close 50 ms after sending, which shows up as code 3. False makes it
        // wait for the client, so those rows pass only when the session ends the connection by
        // itself.
        bool closeAfter;
        std::vector<int> codes;
        std::vector<std::pair<int, int>> slots;   // (slot, status) in order
        Bytes firstMessage;                        // when not empty: exact bytes of the first delivery
    } cases[] = {
        {"established", Established(), true, {0, 3, -1}, {}, {}},
        {"wrong magic", Header(3, 2, 0, 0, 0, kMagicEditorServer), false, {60001, -1}, {}, {}},
        {"unknown drained, next dispatched", Concat({Message(2, 0, Pattern(100)), Message(0, 23, Pattern(8))}), true,
         {3, -1}, {{2, 0}}, Message(0, 23, Pattern(8))},
        {"close mid-payload", Concat({Header(0, 23, 100), Pattern(50)}), true, {3, -1}, {}, {}},
        {"server shutdown", Message(3, 1), false, {2, -1}, {}, {}},
        {"configuration update", Message(3, 3), true, {6, 3, -1}, {}, {}},
        {"no permission", Message(3, 10), true, {8, 3, -1}, {}, {}},
        {"file not found", Message(1, 11, fileNotFoundPayload, 201), true, {3, -1}, {{5, 0}}, fileExpected},
        {"short file reply", Message(1, 11, Pattern(20), 0), true, {3, -1}, {{5, 2}}, {}},
        {"over-limit length", Header(0, 23, 300 * 1024 * 1024), false, {4, -1}, {}, {}},
        {"state slot gets status 0", Message(3, 5, Pattern(12), 77), true, {3, -1}, {{12, 0}}, {}},
        {"navigator and work set", Concat({Message(0, 24, Pattern(30)), Message(0, 5, Pattern(600), 9)}), true,
         {3, -1}, {{9, 0}, {3, 9}}, {}},
    };
    // The twelve rows use hosts 10 to 21, clear of the fixed hosts in the tests below.
    int host = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++);
        ScriptedPeer peer(address, 62001);
        peer.Send(c.stream);
        if (c.closeAfter)
            peer.Delay(std::chrono::milliseconds(50)).Close();
        else
            peer.WaitClientClose();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        Attempt run;
        ASSERT_TRUE(run.Start(address));
        // In this table -1 is the last code, so once it is in, both lists are complete and can be
        // compared as a whole.
        ASSERT_TRUE(run.recorder.WaitCode(-1)) << "codes so far: " << run.recorder.Codes().size();
        EXPECT_EQ(run.recorder.Codes(), c.codes);
        const auto delivered = run.recorder.DeliveredMessages();
        // Fatal on purpose: the loop below indexes both lists with the same i, so their sizes must
        // agree first.
        ASSERT_EQ(delivered.size(), c.slots.size());
        for (size_t i = 0; i < delivered.size(); ++i) {
            EXPECT_EQ(delivered[i].slot, c.slots[i].first) << i;
            EXPECT_EQ(delivered[i].status, c.slots[i].second) << i;
        }
        if (!c.firstMessage.empty()) {
            ASSERT_FALSE(delivered.empty());
            EXPECT_EQ(delivered[0].message, c.firstMessage);
        }
    }
}

TEST(AdminSession, HeaderInTwoPiecesIsOneMessage)
{
    const std::string address = Address(40);
    const Bytes m = Message(0, 23, Pattern(16));
    ScriptedPeer peer(address, 62001);
    // Only 10 of the 24 header bytes go out first, and the pause keeps TCP from joining the
    // pieces. The session has to keep the partial header and continue it; taking the second piece
    // for a new header would lose step.
    peer.Send(Bytes(m.begin(), m.begin() + 10))
        .Delay(std::chrono::milliseconds(100))
        .Send(Bytes(m.begin() + 10, m.end()))
        .Delay(std::chrono::milliseconds(50))
        .Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    const auto delivered = run.recorder.DeliveredMessages();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].message, m);
}

TEST(AdminSession, SendsOnlyWhileListening)
{
    const std::string address = Address(41);
    ScriptedPeer peer(address, 62001);
    // The peer reads one message and then closes, so the accepted send is also what brings the -1
    // waited for below.
    peer.Send(Established()).ReadMessage().Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    const Bytes keepAlive = Message(3, 4);
    EXPECT_FALSE(run.session->SendCommand(reinterpret_cast<const char*>(keepAlive.data()), 24)) << "before Run";
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(0));
    // Null data and a zero length are refused without touching the connection; the valid send
    // right after them still succeeds.
    EXPECT_FALSE(run.session->SendCommand(nullptr, 24));
    EXPECT_FALSE(run.session->SendCommand(reinterpret_cast<const char*>(keepAlive.data()), 0));
    EXPECT_TRUE(run.session->SendCommand(reinterpret_cast<const char*>(keepAlive.data()), 24));
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    EXPECT_FALSE(run.session->SendCommand(reinterpret_cast<const char*>(keepAlive.data()), 24)) << "after the end";
    // The peer holds one keep-alive and nothing more, so none of the four refused sends left bytes
    // on the wire.
    EXPECT_EQ(peer.Received(), keepAlive);
}

TEST(AdminSession, ConnectTimeoutIsCapped)
{
    CASClientSession s;
    // 60000 is cut to the limit of 15000, while 1500 lies below it and is kept. No Run is needed,
    // because the value is settled when the address is given.
    s.IniteIP(Ip("127.0.2.42"), 60000);
    EXPECT_EQ(s.ConnectTimeoutMs(), 15000u);
    s.IniteIP(Ip("127.0.2.42"), 1500);
    EXPECT_EQ(s.ConnectTimeoutMs(), 1500u);
}

TEST(AdminSession, DisconnectWhileListeningSendsShutdownThenReports)
{
    const std::string address = Address(43);
    ScriptedPeer peer(address, 62001);
    // The peer reads the client's shutdown message and then closes, which lets the session finish
    // in good order.
    peer.Send(Established()).ReadMessage().Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(0));
    const auto t0 = std::chrono::steady_clock::now();
    // Returns true here, where a connection was up; the pending connect in the next test gives
    // false.
    EXPECT_TRUE(run.session->Disconnect());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
    // Read without waiting: both -1 and 1 must already be recorded when Disconnect returns, with
    // the end of the loop ahead of the 1.
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{0, -1, 1}));
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    // The client announces its end with the same group 3, command 1 message that a server sends to
    // announce its own.
    EXPECT_EQ(peer.Received(), Message(3, 1));
}

TEST(AdminSession, DisconnectDuringPendingConnect)
{
    // With its backlog full, the listener neither completes nor refuses the connect, which keeps
    // the session in the connecting phase for as long as the test needs.
    mirel_test::FullBacklogListener listener("127.0.2.44", 62001);
    ASSERT_TRUE(listener.Start()) << listener.Error();
    Attempt run;
    ASSERT_TRUE(run.Start("127.0.2.44", 15000));
    // Gives the session's thread time to enter the connect, so that Disconnect meets it there and
    // not before it began.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The order is the reverse of the listening case: 1 is recorded before the call returns, and
    // -1 follows from the thread.
    EXPECT_FALSE(run.session->Disconnect());
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{1})) << "1 at once";
    // The pending connect is cut short: -1 follows promptly, not after 15 s.
    EXPECT_TRUE(run.recorder.WaitCode(-1, std::chrono::milliseconds(2000)));
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{1, -1}));
}

TEST(AdminSession, CloseClnSocketFromAnotherThreadEndsTheConnection)
{
    // The receive thread owns the descriptor: the socket is shut down under
    // it, the thread sees the end (3) and closes it; the peer sees the close.
    const std::string address = Address(51);
    ScriptedPeer peer(address, 62001);
    // This script finishes only when the client's side closes, so the peer's success below proves
    // that the descriptor was really closed and not just shut down.
    peer.Send(Established()).WaitClientClose();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(0));
    EXPECT_TRUE(run.session->CloseClnSocket());
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    // A local shutdown gives the same 3 as a close by the peer, since the receive loop sees the
    // end of the stream either way.
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{0, 3, -1}));
    EXPECT_FALSE(run.session->IsListening());
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    EXPECT_TRUE(peer.Succeeded()) << peer.Error();
}

TEST(AdminSession, RefusedConnectIsReportedAtOnce)
{
    // Nothing listens on this address: the non-blocking connect ends
    // writable with SO_ERROR set, which is a refusal, never a connection.
    Attempt run;
    // The timeout is 15 s but the wait below is 2 s, so a refusal mistaken for a connect still in
    // progress fails the test.
    ASSERT_TRUE(run.Start(Address(50), 15000));
    EXPECT_TRUE(run.recorder.WaitCode(-1, std::chrono::milliseconds(2000)));
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{7014, -1}));
}

// Destroys the session in three states its thread can be in: lingering after the end, waiting
// between messages, and waiting for the rest of a message. Each must be left quickly, and with -1
// reported.
TEST(AdminSession, DestroyIsPromptInEveryPhase)
{
    struct Case {
        const char* name;
        int host;
        Bytes stream;
        bool waitEnd;   // destroy after -1 (during the linger)
    } cases[] = {
        {"during the linger", 45, Message(3, 1), true},
        {"while listening", 46, Established(), false},
        {"stalled mid-message", 47, Concat({Established(), Header(0, 23, 1000), Pattern(10)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(c.host);
        ScriptedPeer peer(address, 62001);
        // Stall keeps the peer's side open and silent, so the peer does nothing that could help
        // the destructor finish.
        peer.Send(c.stream).Stall();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        Attempt run;
        ASSERT_TRUE(run.Start(address));
        // The linger begins after -1, so that row waits for the code. The others wait only for the
        // connection, and the pause below gives the session time to read what was sent.
        if (c.waitEnd)
            ASSERT_TRUE(run.recorder.WaitCode(-1));
        else
            ASSERT_TRUE(peer.WaitConnected(std::chrono::seconds(5)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto t0 = std::chrono::steady_clock::now();
        // Only the session goes; the recorder stays alive and can be asked afterwards what was
        // reported during the destruction.
        run.session.reset();
        // Well below the 2 s linger: the destructor cuts it short.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
        // The zero timeout makes this a check and not a wait: a -1 that came only after the
        // destructor returned would fail it.
        EXPECT_TRUE(run.recorder.WaitCode(-1, std::chrono::milliseconds(0))) << "-1 came before the destructor returned";
        peer.Stop();
    }
}

TEST(AdminSession, NewRunReusesTheSessionAfterTheEnd)
{
    const std::string address = Address(48);
    ScriptedPeer peer(address, 62001);
    // The shutdown message ends the first connection. The same peer then accepts a second one on
    // the same address and serves it normally.
    peer.Send(Message(3, 1)).AcceptNext().Send(Established()).Delay(std::chrono::milliseconds(50)).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    // Straight after -1 the old thread still lingers; Run cuts it short.
    // Each attempt uses the address given for it.
    run.session->IniteIP(Ip(address.c_str()), 3000);
    ASSERT_TRUE(run.session->Run(nullptr));
    // Waiting for -1 would return at once on the one left by the first run. Two codes from the
    // first run and three from the second make five.
    ASSERT_TRUE(run.recorder.WaitCodeCount(5));
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{2, -1, 0, 3, -1}));
}

TEST(AdminSession, AccessRepliesNeedBothLogInSlots)
{
    // Slot 8 empty: group 5 replies are drained, slot 10 is not called, and
    // the next message is still dispatched.
    struct Seen {
        // Atomic because the callbacks run on the session's thread while the test thread polls the
        // counters.
        std::atomic<int> access{0}, repository{0};
        static bool Access(int, void*, void* c)
        {
            static_cast<Seen*>(c)->access++;
            return true;
        }
        static bool Repository(int, void*, void* c)
        {
            static_cast<Seen*>(c)->repository++;
            return true;
        }
        static bool Connect(int, void*) { return true; }
    } seen;
    const std::string address = Address(49);
    ScriptedPeer peer(address, 62001);
    // The group 5 reply goes first on purpose. Once the message behind it has been dispatched, the
    // reply has already been dealt with, so a zero count for it is final and not merely early.
    peer.Send(Concat({Message(5, 3, Pattern(100)), Message(0, 23, Pattern(4))})).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    CASClientSession session;
    // By position, Connect is slot 1, Repository slot 2 and Access slot 10; slot 8 is among the
    // empty ones. The session is declared after seen, so it is destroyed while its context still
    // exists.
    session.SetCallbackCommon(&Seen::Connect, &Seen::Repository, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &Seen::Access, nullptr, nullptr, nullptr, &seen);
    session.IniteIP(Ip(address.c_str()), 3000);
    ASSERT_TRUE(session.Run(nullptr));
    EXPECT_TRUE(WaitUntil([&] { return seen.repository.load() > 0; }));
    EXPECT_EQ(seen.repository.load(), 1);
    EXPECT_EQ(seen.access.load(), 0);
}

TEST(AdminSession, AFailedSendEndsTheConnection)
{
    // A peer that stops reading: the message goes out only in part, and the
    // server would take whatever follows as its rest. The connection ends
    // with the failed send, not at some later read.
    const std::string address = Address(150);
    ScriptedPeer peer(address, 62001);
    // Set before Start so that it applies to the connection. A small window leaves little room for
    // data that the peer never reads.
    peer.SetReceiveBufferSize(4096);
    peer.Send(Established()).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(0));
    // The session's stall limit bounds its writes too.
    run.session->SetMessageStallMs(1000);
    // 32 MiB is far more than the socket buffers of both sides are expected to hold, so the write
    // must block and then run into the 1000 ms limit.
    const Bytes big = Message(3, 4, Pattern(32 * 1024 * 1024));
    EXPECT_FALSE(run.session->SendCommand(reinterpret_cast<const char*>(big.data()), static_cast<int>(big.size())));
    // Checked before waiting for -1: listening has to be off by the time the failed send returns,
    // or another sender could still append to the broken message.
    EXPECT_FALSE(run.session->IsListening());
    const Bytes keepAlive = Message(3, 4);
    EXPECT_FALSE(run.session->SendCommand(reinterpret_cast<const char*>(keepAlive.data()), 24));
    EXPECT_FALSE(run.session->SendShutdown());
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    // 8001 tells the owner; the loop then ends without a report of its own.
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{0, mirel::kCodeWriteFailed, -1}));
}

TEST(AdminSession, MessageThatStopsInItsMiddleEndsTheConnection)
{
    // A peer that goes silent inside a message: without a stall limit the
    // client would wait for the rest for ever.
    const Bytes reply = Message(0, 5, Pattern(600));
    struct Case {
        const char* name;
        size_t sent;
    } cases[] = {
        {"header cut after 10 bytes", 10},
        {"payload cut after 100 bytes", kPacketHeaderSize + 100},
    };
    int host = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++);
        ScriptedPeer peer(address, 62001);
        // A complete message goes first, so code 0 is reported and the stall is met on an
        // established connection.
        peer.Send(Established()).Send(Bytes(reply.begin(), reply.begin() + c.sent)).Stall();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        Attempt run;
        // Set before Run, so the limit of 300 ms already holds for the first read.
        run.session->SetMessageStallMs(300);
        ASSERT_TRUE(run.Start(address));
        ASSERT_TRUE(run.recorder.WaitCode(-1));
        // The peer never closes, so the stall code stands where 3 would follow a lost connection.
        EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{0, mirel::kCodeMessageStalled, -1}));
        EXPECT_TRUE(run.recorder.DeliveredMessages().empty());
    }
}

TEST(AdminSession, SilenceBetweenMessagesIsNoStall)
{
    const std::string address = Address(122);
    ScriptedPeer peer(address, 62001);
    // The pause of 400 ms is four times the stall limit set below, but it falls between two
    // complete messages. The limit therefore has to count from the first byte of a message and not
    // from the last one received.
    peer.Send(Established()).Delay(std::chrono::milliseconds(400)).Send(Message(0, 23, Pattern(8)))
        .Delay(std::chrono::milliseconds(50)).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    run.session->SetMessageStallMs(100);
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(-1));
    // The only loss reported is the peer's own close, after the late message has been delivered.
    EXPECT_EQ(run.recorder.Codes(), (std::vector<int>{0, mirel::kCodeBroken, -1}));
    EXPECT_EQ(run.recorder.DeliveredMessages().size(), 1u);
}

TEST(AdminSession, UploadStreamsItsPartsInOrder)
{
    // A request followed by a file and two texts, none counted in its length,
    // with nothing else between them on the wire.
    const std::string address = Address(123);
    const Bytes head = Message(1, 12, Pattern(48));
    const Bytes fileBytes = Pattern(200000, 7);
    const std::string first = "first text", second = "second";
    // 72 bytes of request, 200000 of file and 10 + 6 of text: 200088 bytes in all.
    const Bytes expected = Concat({head, fileBytes, Bytes(first.begin(), first.end()), Bytes(second.begin(), second.end())});
    ScriptedPeer peer(address, 62001);
    // Reads by total size, because the length in the request's header covers only its 48-byte
    // payload and a message read would stop there.
    peer.Send(Established()).Read(expected.size()).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Attempt run;
    ASSERT_TRUE(run.Start(address));
    ASSERT_TRUE(run.recorder.WaitCode(0));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(fileBytes.data(), 1, fileBytes.size(), file), fileBytes.size());
    // fwrite leaves the position at the end of the file, and C requires a repositioning or a flush
    // between writing and reading the same stream.
    std::rewind(file);
    mirel::UploadPart parts[3];
    // A part names either an open file or a block of memory, and its size is given in both cases.
    // The texts go without a terminating zero.
    parts[0].file = file;
    parts[0].size = fileBytes.size();
    parts[1].data = reinterpret_cast<const uint8_t*>(first.data());
    parts[1].size = first.size();
    parts[2].data = reinterpret_cast<const uint8_t*>(second.data());
    parts[2].size = second.size();
    EXPECT_EQ(run.session->StreamUpload(head.data(), head.size(), parts, 3), mirel::UploadResult::Sent);
    // The file stays the caller's to close. That happens right after the call, so the upload must
    // be done with it on return.
    std::fclose(file);
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    EXPECT_EQ(peer.Received(), expected);
}
