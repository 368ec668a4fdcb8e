// What only the Windows build does: Winsock start and clean-up per socket
// record, the connect outcomes through select, 10035 as "nothing yet", the
// logger clock and the reader/writer lock over a critical section.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "clientsession.h"
#include "FileLogger.h"
#include "RWLock.h"
#include "scripted_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 62001;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

uint32_t Ip(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

struct SocketDeleter {
    void operator()(sSocket* s) const { Socket_destroy(s); }
};
using SocketPtr = std::unique_ptr<sSocket, SocketDeleter>;

// Keeps Winsock started for the test's own sockets; the layer's records start
// and clean up their own on top of this one.
class Winsock {
public:
    Winsock() { m_ok = WSAStartup(MAKEWORD(2, 2), &m_data) == 0; }
    ~Winsock()
    {
        if (m_ok) WSACleanup();
    }
    bool ok() const { return m_ok; }

private:
    WSADATA m_data{};
    bool m_ok = false;
};

// A listening socket that never accepts: the system completes connects into
// its backlog, which is all a connect test needs.
class Listener {
public:
    explicit Listener(const char* address)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        a.sin_addr.s_addr = Ip(address);
        const BOOL on = TRUE;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        m_ok = m_socket != INVALID_SOCKET && bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
               listen(m_socket, 4) == 0;
    }
    ~Listener()
    {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    }
    bool ok() const { return m_ok; }
    // The first waiting connection, or INVALID_SOCKET.
    SOCKET Accept() { return accept(m_socket, nullptr, nullptr); }

private:
    SOCKET m_socket = INVALID_SOCKET;
    bool m_ok = false;
};

// True while Winsock is started in this process.
bool WinsockStarted()
{
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return WSAGetLastError() != WSANOTINITIALISED;
    closesocket(s);
    return true;
}

TEST(WindowsSocket, RefusedConnectIsReportedAtOnce)
{
    Winsock winsock;
    ASSERT_TRUE(winsock.ok());
    SocketPtr s(Socket_create());
    ASSERT_NE(nullptr, s);
    const auto start = Clock::now();
    EXPECT_EQ(kSocketConnectRefused, Socket_connect(s.get(), nullptr, Ip("127.0.9.1"), kPort, 10000));
    EXPECT_LT(MsSince(start), 3000);  // not the ten seconds of the time-out
    EXPECT_EQ(WSAECONNREFUSED, Socket_lastError(s.get()));
    EXPECT_EQ(-1, s->fd);
}

TEST(WindowsSocket, ConnectInProgressThenSilenceIsNothingYet)
{
    Winsock winsock;
    ASSERT_TRUE(winsock.ok());
    Listener listener("127.0.9.2");
    ASSERT_TRUE(listener.ok());
    SocketPtr s(Socket_create());
    // The non-blocking connect starts with 10035 (WSAEWOULDBLOCK) and goes on.
    ASSERT_EQ(0, Socket_connect(s.get(), nullptr, Ip("127.0.9.2"), kPort, 5000));
    const SOCKET server = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, server);

    uint8_t buf[16];
    EXPECT_EQ(kSocketNothingYet, Socket_check(s.get()));
    EXPECT_EQ(kSocketWouldBlock, Socket_read(s.get(), buf, sizeof buf));

    const char data[] = {1, 2, 3};
    ASSERT_EQ(3, send(server, data, 3, 0));
    const auto deadline = Clock::now() + 2s;
    while (Socket_check(s.get()) != kSocketReadable && Clock::now() < deadline) {
    }
    EXPECT_EQ(3, Socket_read(s.get(), buf, sizeof buf));

    char* peer = Socket_getPeerAddress(s.get());
    ASSERT_NE(nullptr, peer);
    EXPECT_STREQ("127.0.9.2:62001", peer);
    std::free(peer);

    shutdown(server, SD_BOTH);
    closesocket(server);
    while (Socket_check(s.get()) != kSocketReadable && Clock::now() < deadline + 2s) {
    }
    EXPECT_EQ(kSocketClosed, Socket_read(s.get(), buf, sizeof buf));
}

TEST(WindowsSocket, EveryRecordCleansUpOnlyTheWinsockItStarted)
{
    // Starts made elsewhere in the program (the test peer's) are given back
    // for the time of the case and taken again afterwards.
    int held = 0;
    while (WSACleanup() == 0) ++held;
    {
        Winsock winsock;
        ASSERT_TRUE(winsock.ok());
        Listener listener("127.0.9.3");
        ASSERT_TRUE(listener.ok());
        mirel_test::FullBacklogListener silent("127.0.9.5", kPort);
        ASSERT_TRUE(silent.Start()) << silent.Error();
        // Connected, refused, never connected, connected twice and timed out:
        // each record balances its own start.
        struct Case {
            const char* address;
            int connects;
            int result;
        } cases[] = {{"127.0.9.3", 1, 0},
                     {"127.0.9.4", 1, kSocketConnectRefused},
                     {nullptr, 0, 0},
                     {"127.0.9.3", 2, 0},
                     {"127.0.9.5", 1, kCodeConnectTimeout}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address ? c.address : "none");
            SocketPtr s(Socket_create());
            for (int i = 0; i < c.connects; ++i)
                EXPECT_EQ(c.result, Socket_connect(s.get(), nullptr, Ip(c.address), kPort, 500));
            if (c.result != 0) {
                EXPECT_EQ(-1, s->fd);
            }
        }
        EXPECT_TRUE(WinsockStarted());
    }
    // The test's own clean-up was the last one.
    EXPECT_FALSE(WinsockStarted());
    WSADATA data;
    for (int i = 0; i < held; ++i) WSAStartup(MAKEWORD(2, 2), &data);
}

TEST(WindowsSocket, WithoutDescriptorNothingIsCalled)
{
    SocketPtr s(Socket_create());
    uint8_t buf[4] = {};
    EXPECT_EQ(kSocketError, Socket_read(s.get(), buf, sizeof buf));
    EXPECT_EQ(-1, Socket_write(s.get(), buf, sizeof buf));
    EXPECT_EQ(kSocketCheckFailed, Socket_check(s.get()));
    EXPECT_EQ(nullptr, Socket_getPeerAddress(s.get()));
    EXPECT_EQ(WSAENOTSOCK, Socket_lastError(s.get()));
}

TEST(WindowsLoggerClock, StampIsLocalTimeAndNeverRunsBackwards)
{
    const std::regex form("^[0-3][0-9]-[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}$");
    std::string first, second;
    FileLoggerPlatform::GetCurrentTimeStr(first);
    SYSTEMTIME now;
    GetLocalTime(&now);
    ASSERT_TRUE(std::regex_match(first, form)) << first;
    // Same day and hour as the system's local time, unless the hour just turned.
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02u-%02u", now.wDay, now.wHour);
    if (now.wMinute != 0 || now.wSecond > 1) {
        EXPECT_EQ(expected, first.substr(0, 5));
    }

    std::this_thread::sleep_for(15ms);
    FileLoggerPlatform::GetCurrentTimeStr(second);
    // Within one hour the stamps order as texts (minutes, seconds, ms).
    if (first.substr(0, 5) == second.substr(0, 5)) {
        EXPECT_LT(first, second);
    }
}

TEST(WindowsLoggerClock, ProcessIdIsTheSystems)
{
    EXPECT_EQ(static_cast<int>(GetCurrentProcessId()), FileLoggerPlatform::GetProcessID());
}

TEST(WindowsReadWriteLock, WriterWaitsForReaderAndLaterReadersWaitForWriter)
{
    CReadWriteSemaphore lock;
    ASSERT_TRUE(lock.IsValid());
    std::atomic<int> step{0};
    lock.LockRead();

    std::thread writer([&] {
        lock.LockWrite();
        step = 1;
        std::this_thread::sleep_for(50ms);
        step = 2;
        lock.UnlockWrite();
    });
    // The writer is held while the reader holds the lock.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(0, step.load());

    std::atomic<int> seenByLateReader{-1};
    std::thread lateReader([&] {
        lock.LockRead();
        seenByLateReader = step.load();
        lock.UnlockRead();
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(-1, seenByLateReader.load());  // queued behind the waiting writer

    lock.UnlockRead();
    writer.join();
    lateReader.join();
    EXPECT_EQ(2, seenByLateReader.load());  // only after UnlockWrite
}

}  // namespace
