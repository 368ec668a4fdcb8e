// CASClient over loopback TCP: state, connect, log-in, keep-alive, shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "asclient.h"
#include "asclientextern.h"
#include "session_fixture.h"

using namespace sessiontest;
using mirel_test::ScriptedPeer;

namespace {

// Tests take different last numbers, 60 to 68 here, so the fixed port 62001 can be bound by a new
// peer for each without meeting another test's listener.
std::string Address(int host) { return "127.0.2." + std::to_string(host); }

// Records what reaches the Connect callback.
struct Events {
    // Guards seen, which the client's receive thread fills while the test thread waits on it or
    // reads it.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, std::string>> seen;

    static bool OnConnect(int code, const char* text, int length, void* self)
    {
        auto* e = static_cast<Events*>(self);
        std::lock_guard<std::mutex> lock(e->mutex);
        // The text is taken by its length, so the check also covers the length the client passes,
        // not just the characters up to a terminator.
        e->seen.emplace_back(code, std::string(text, length));
        e->cv.notify_all();
        return true;
    }
    // Searches the whole history, so an event that arrived before the call still counts. For the
    // same reason a second wait for a code already seen returns at once and proves nothing new.
    bool Wait(int code, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, timeout, [&] {
            for (auto& s : seen)
                if (s.first == code)
                    return true;
            return false;
        });
    }
};

// Connects with `events` registered and waits for the session message.
::testing::AssertionResult ConnectAndWait(CASClient& client, Events& events, const std::string& address)
{
    // Registration comes before the connect: an event 0 that finds no callback leaves the client
    // in the connecting state, and a log-in is then refused.
    client.SetCallbackConnect(&Events::OnConnect, &events);
    if (!client.Connect2(address.c_str(), 3000, nullptr))
        return ::testing::AssertionFailure() << "Connect2 refused";
    // A true result from Connect2 means only that the attempt has begun; event 0 marks the point
    // from which requests are accepted.
    if (!events.Wait(0))
        return ::testing::AssertionFailure() << "no connect event";
    return ::testing::AssertionSuccess();
}

Bytes LE32(uint32_t v)
{
    Bytes b;
    mirel_test::AppendLE(b, v, 4);
    return b;
}

}  // namespace

TEST(AdminClient, LoginKeepAliveAndShutdownBytes)
{
    const std::string address = Address(60);
    ScriptedPeer peer(address, 62001);
    // The three reads match the log-in, the keep-alive and the shutdown, in that order. The
    // refused log-ins must send nothing, because an extra message would shift the bytes compared
    // below.
    peer.Send(Established()).ReadMessage().ReadMessage().ReadMessage().Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();

    Events events;
    CASClient client;
    client.SetCallbackConnect(&Events::OnConnect, &events);
    EXPECT_FALSE(client.Login("admin", "", 600)) << "not connected";
    ASSERT_TRUE(client.Connect2(address.c_str(), 3000, nullptr));
    ASSERT_TRUE(events.Wait(0));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_FALSE(client.Login("", "secret", 600)) << "empty user name";
    ASSERT_TRUE(client.Login("admin", "", 600));
    ASSERT_TRUE(client.ResetLogOutTimeSpane());
    ASSERT_TRUE(client.Shutdown());
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();

    // The length 19 is 12 bytes of fixed fields, 6 for "admin" with its zero and 1 for the empty
    // password, which still travels as a lone terminator.
    const Bytes login = Concat({Header(5, 0, 19), LE32(600), LE32(6), LE32(1),
                                Bytes{'a', 'd', 'm', 'i', 'n', 0}, Bytes{0}});
    EXPECT_EQ(peer.Received(), Concat({login, Message(3, 4), Message(3, 1)}));
    EXPECT_TRUE(WaitUntil([&] { return client.IsDisconnected(); }));
    std::lock_guard<std::mutex> lock(events.mutex);
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen.front(), std::make_pair(0, std::string("Were connected to the server.")));
    EXPECT_EQ(events.seen.back(), std::make_pair(1, std::string("Were disconnected from the server")));
}

TEST(AdminClient, PasswordTravelsAsGiven)
{
    const std::string address = Address(61);
    ScriptedPeer peer(address, 62001);
    peer.Send(Established()).ReadMessage().Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Events events;
    CASClient client;
    ASSERT_TRUE(ConnectAndWait(client, events, address));
    ASSERT_TRUE(client.Login("инженер", "пароль 1", 0));
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    // Sizes are in bytes, not letters. In UTF-8 the seven-letter user name takes 14 bytes and the
    // password 12 + 2 = 14, so each length field is 15 and the header announces 12 + 30 = 42.
    const std::string user = "инженер", password = "пароль 1";
    Bytes body(user.begin(), user.end());
    body.push_back(0);
    body.insert(body.end(), password.begin(), password.end());
    body.push_back(0);
    const Bytes expected = Concat({Header(5, 0, static_cast<int32_t>(12 + body.size())), LE32(0),
                                   LE32(static_cast<uint32_t>(user.size() + 1)),
                                   LE32(static_cast<uint32_t>(password.size() + 1)), body});
    EXPECT_EQ(peer.Received(), expected);
}

TEST(AdminClient, ConnectStateRules)
{
    const std::string address = Address(62);
    ScriptedPeer peer(address, 62001);
    // The first connection sends a message that surfaces as event 6 and closes without ever
    // establishing a session. The 100 ms pause leaves time to check the state before the close
    // changes it. The second connection establishes one and stays open for the final checks.
    peer.Send(Message(3, 3)).Delay(std::chrono::milliseconds(100)).Close().AcceptNext().Send(Established()).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();

    Events events;
    CASClient client;
    client.SetCallbackConnect(&Events::OnConnect, &events);
    EXPECT_FALSE(client.Shutdown()) << "no session yet";
    EXPECT_FALSE(client.ResetLogOutTimeSpane());
    ASSERT_TRUE(client.Connect1(Ip(address.c_str()), 60000, nullptr));
    CASClientSession* first = client.Session();
    // The 60000 ms passed to Connect1 is not used as given: the session reports 15000.
    EXPECT_EQ(first->ConnectTimeoutMs(), 15000u);
    EXPECT_FALSE(client.Connect1(Ip(address.c_str()), 3000, nullptr)) << "still connecting";
    ASSERT_TRUE(events.Wait(6));
    EXPECT_EQ(client.State(), kClientConnecting) << "other events leave the state";
    EXPECT_FALSE(client.ResetLogOutTimeSpane());
    // The second connect must wait for this, since a connect during a pending attempt is refused,
    // as checked above.
    ASSERT_TRUE(WaitUntil([&] { return client.IsDisconnected(); })) << "-1 ends the attempt";

    ASSERT_TRUE(client.Connect2(address.c_str(), 3000, nullptr));
    EXPECT_EQ(client.Session(), first) << "the session is reused";
    ASSERT_TRUE(events.Wait(0));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.ResetLogOutTimeSpane());
}

TEST(AdminClient, EventZeroWithoutRegistrationLeavesConnecting)
{
    const std::string address = Address(63);
    ScriptedPeer peer(address, 62001);
    // Stalling keeps the connection open, so the state checked below cannot be the result of a
    // close.
    peer.Send(Established()).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    CASClient client;
    ASSERT_TRUE(client.Connect2(address.c_str(), 3000, nullptr));
    ASSERT_TRUE(WaitUntil([&] { return client.Session()->IsListening(); }));
    // The absence of a state change cannot be waited for, so the pause gives the session message
    // time to be handled before the state is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(client.State(), kClientConnecting);
    EXPECT_FALSE(client.Login("admin", "x", 0));
}

TEST(AdminClient, DestroyWithoutShutdownSendsNothing)
{
    const std::string address = Address(64);
    ScriptedPeer peer(address, 62001);
    peer.Send(Established()).WaitClientClose();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    {
        Events events;
        // Declared after events and therefore destroyed first, so the callback's target outlives
        // the client. Leaving this scope is what closes the connection the peer waits on.
        CASClient client;
        ASSERT_TRUE(ConnectAndWait(client, events, address));
    }
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    EXPECT_TRUE(peer.Received().empty());
}

TEST(AdminClient, EventTexts)
{
    CASClient client;
    Events events;
    client.SetCallbackConnect(&Events::OnConnect, &events);
    const std::pair<int, const char*> cases[] = {
        {2, "The server has finished work"},
        {3, "The server has broken off connection"},
        {4, "Error of the protocol of an exchange"},
        {5, "Connection timeout"},
        {7, "The request is denied. There is a process of updating of a configuration"},
        {8, "Do not permission. The server has broken off connection"},
        {7001, "Rupture of connection. Code = 7001"},
        {60001, "Rupture of connection. Code = 60001"},
    };
    // The handler is called directly on a client that never connected, so the callback runs on
    // this thread and seen can be read below without the lock.
    for (const auto& c : cases)
        client.ASRunCommServConnect(c.first);
    // Server error 122 arrives as event 8 and error 5 as event 4, while -1 reaches no callback.
    // That makes 8 table entries plus 2, or 10 events.
    client.ProcErrFromServer(122);
    client.ProcErrFromServer(5);
    client.ASRunCommServConnect(-1);
    ASSERT_EQ(events.seen.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(events.seen[i], std::make_pair(cases[i].first, std::string(cases[i].second)));
    EXPECT_EQ(events.seen[std::size(cases)].first, 8);
    EXPECT_EQ(events.seen[std::size(cases) + 1].first, 4);
    // Entry 6 is the text for 7001: 30 characters up to the number plus 4 digits gives 34, so the
    // reported length leaves out the terminator.
    EXPECT_EQ(events.seen[6].second.size(), 34u);
}

namespace {
// Sends the catalogue request from inside the connect callback, as the
// request bridge does after log-in: callbacks run with no lock held.
bool RequestOnConnect(int code, const char*, int, void* client)
{
    if (code == 0)
        static_cast<CASClient*>(client)->GetCatalog();
    return true;
}
}  // namespace

TEST(AdminClient, CallbacksMaySendRequests)
{
    const std::string address = Address(65);
    ScriptedPeer peer(address, 62001);
    peer.Send(Established()).ReadMessage().Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    CASClient client;
    client.SetCallbackConnect(&RequestOnConnect, &client);
    ASSERT_TRUE(client.Connect2(address.c_str(), 3000, nullptr));
    ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    EXPECT_EQ(peer.Received(), Message(0, 0));
}

namespace {

// Follow-up requests from a callback on the receive thread, as the
// application's bridge makes them, counted.
struct FollowUps {
    std::atomic<int> calls{0};
    // Set by the test once the close has returned. A callback that starts later sees it and adds
    // to afterClose, which must stay 0.
    std::atomic<bool> closed{false};
    std::atomic<int> afterClose{0};

    static bool OnConnect(int code, const char*, int, void* self)
    {
        auto* f = static_cast<FollowUps*>(self);
        if (f->closed.load())
            f->afterClose.fetch_add(1);
        if (code == 0) {
            // The C-style functions take no client argument, so these calls look up the shared
            // client while the other thread may be removing it.
            AGetFullNameSpace();
            ASResetLogOutTimeSpane();
        }
        f->calls.fetch_add(1);
        return true;
    }
};

}  // namespace

TEST(AdminClient, CloseWhileCallbacksSendFollowUps)
{
    // Every "connection established" makes the callback send two requests
    // through the C-style functions while this thread closes the client.
    Bytes flood;
    // 4000 headers of 24 bytes make 96000 bytes. Sent 50 messages at a time with a 1 ms pause,
    // they take 80 pieces, so callbacks are likely still running when the close begins.
    for (int i = 0; i < 4000; ++i)
        flood = Concat({flood, Established()});
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const std::string address = Address(66 + round);
        ScriptedPeer peer(address, 62001);
        // The script never reads, so the follow-up requests pile up at the peer; the large buffer
        // keeps the client's sends from stalling on a full connection.
        peer.SetReceiveBufferSize(1 << 20);
        peer.SendChunked(flood, 24 * 50, std::chrono::milliseconds(1)).Stall();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        FollowUps follow;
        ASSERT_EQ(ACreateAdminClient(), 1);
        AIniteCallbackConnect(&FollowUps::OnConnect, &follow);
        ASSERT_TRUE(AConnectToMIRELByCharIP(address.c_str(), 3000, nullptr));
        // Twenty callbacks show that the receive thread is busy sending before the close starts;
        // closing earlier might miss the overlap being tested.
        ASSERT_TRUE(WaitUntil([&] { return follow.calls.load() >= 20; }, 5000ms));
        // Must return before follow leaves scope at the end of the round, because the registered
        // callback holds a pointer to it.
        ACloseAdminClient();
        follow.closed.store(true);
        // Sampled after the close returned, so any later change in the count means a callback
        // outlived the client.
        const int seen = follow.calls.load();
        EXPECT_FALSE(AGetFullNameSpace()) << "no client after the close";
        EXPECT_EQ(follow.calls.load(), seen) << "no callback after the close returned";
        EXPECT_EQ(follow.afterClose.load(), 0);
    }
}

namespace {

std::atomic<int> g_logouts{0};
std::atomic<int> g_updates{0};
bool CountLogout(int, void*)
{
    g_logouts.fetch_add(1);
    return true;
}
bool CountUpdate(int, unsigned, void*)
{
    g_updates.fetch_add(1);
    return true;
}

}  // namespace

TEST(AdminClient, ACallbackRunsWithItsUserDataUnlessItsRowRunsOnItsFunction)
{
    // The log-out runs on its function alone; the update notice needs its
    // user data as well.
    int owner = 0;
    const struct {
        const char* name;
        void* userData;
        int logouts;
        int updates;
    } cases[] = {{"without user data", nullptr, 1, 0}, {"with user data", &owner, 1, 1}};
    int host = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++);
        ScriptedPeer peer(address, 62001);
        // The log-out and the update notice, then an update-required event as
        // the sentinel: events come in order, so once it is seen both have
        // been handled.
        peer.Send(Established()).Send(Message(5, 1)).Send(Message(3, 7)).Send(Message(3, 3)).Close();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        g_logouts.store(0);
        g_updates.store(0);
        // The events outlive the client, whose receive thread may still
        // report the closed connection while the case ends.
        Events events;
        CASClient client;
        client.SetCallbackLogout(&CountLogout, c.userData);
        client.SetCallbackNeedUpdate(&CountUpdate, c.userData);
        ASSERT_TRUE(ConnectAndWait(client, events, address));
        ASSERT_TRUE(events.Wait(mirel::kCodeUpdateRequired));
        EXPECT_EQ(g_logouts.load(), c.logouts);
        EXPECT_EQ(g_updates.load(), c.updates);
        EXPECT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
    }
}
