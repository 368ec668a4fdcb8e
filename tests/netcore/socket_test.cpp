// The socket layer over loopback, against the scripted peer. Every case has
// its own address in 127.0.1.x; the port is the admin server's.
#include "clientsession.h"
#include "scripted_peer.h"
#include "wire_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using mirel_test::Bytes;
using mirel_test::FullBacklogListener;
using mirel_test::ScriptedPeer;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 62001;

// Rounds down to whole milliseconds; the steady clock keeps a change of the system time out of the
// measured waits.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

using mirel_test::Ip;

// The error numbers the layer reports: errno on Linux, Winsock's on Windows.
#if defined(_WIN32)
constexpr int kRefused = 10061;    // WSAECONNREFUSED
constexpr int kTimedOut = 10060;   // WSAETIMEDOUT
#else
constexpr int kRefused = ECONNREFUSED;
constexpr int kTimedOut = ETIMEDOUT;
#endif

// Lets a unique_ptr own the C handle, so a failed ASSERT, which returns early, still destroys it.
struct SocketDeleter {
    void operator()(sSocket* s) const { Socket_destroy(s); }
};
using SocketPtr = std::unique_ptr<sSocket, SocketDeleter>;

SocketPtr MakeSocket()
{
    SocketPtr s(Socket_create());
    // ASSERT_NE would not compile here, since it returns void from a function that has a result.
    EXPECT_NE(nullptr, s);
    return s;
}

// Gives 7, 38, 69 and so on, wrapping at 256 (index 8 is 255, index 9 is 30). The values repeat
// only after 256 bytes, so lost or swapped pieces show in a comparison.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + 7);
    return b;
}

// Reads until the peer closes, as a receive loop does; the last result (the
// closed or error value) goes to *last.
Bytes ReadAll(sSocket* s, int* last, std::chrono::milliseconds limit = 5s)
{
    Bytes got;
    uint8_t buf[4096];
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        // Anything but readable is tried again, a failed check included, so the deadline is what
        // ends the loop in that case.
        if (Socket_check(s) != kSocketReadable) continue;
        const int n = Socket_read(s, buf, sizeof buf);
        if (n > 0) {
            // A would-block after a readable check is no end either; the loop goes back to
            // checking.
            got.insert(got.end(), buf, buf + n);
        } else if (n != kSocketWouldBlock) {
            *last = n;
            return got;
        }
    }
    *last = 999;  // never ended
    return got;
}

TEST(SocketConnect, RefusedIsReportedAtOnce)
{
    auto s = MakeSocket();
    const auto start = Clock::now();
    EXPECT_EQ(kSocketConnectRefused, Socket_connect(s.get(), nullptr, Ip("127.0.1.1"), kPort, 5000));
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(kRefused, Socket_lastError(s.get()));
    // A failed connect leaves the handle without a descriptor, and a later read reports an error,
    // not "nothing yet".
    EXPECT_EQ(-1, s->fd);  // nothing left open
    uint8_t b;
    EXPECT_EQ(kSocketError, Socket_read(s.get(), &b, 1));
}

TEST(SocketConnect, TimesOutAgainstAFullBacklog)
{
    FullBacklogListener listener("127.0.1.2", kPort);
    ASSERT_TRUE(listener.Start()) << listener.Error();

    auto s = MakeSocket();
    auto start = Clock::now();
    EXPECT_EQ(kCodeConnectTimeout, Socket_connect(s.get(), nullptr, Ip("127.0.1.2"), kPort, 1500));
    const auto waited = MsSince(start);
    // The 50 ms below the requested 1500 allow for timer rounding; a return well before that would
    // mean the timeout was not waited out.
    EXPECT_GE(waited, 1450);
    EXPECT_LT(waited, 7500);   // generous: a loaded machine wakes late
    EXPECT_EQ(-1, s->fd);

    start = Clock::now();
    // A timeout of 0 must still end as a timeout and must not mean waiting without limit.
    EXPECT_EQ(kCodeConnectTimeout, Socket_connect(s.get(), nullptr, Ip("127.0.1.2"), kPort, 0));
    EXPECT_LT(MsSince(start), 2500);
}

TEST(SocketData, BothWaysInPiecesThenEndOfStream)
{
    // 100000 bytes sent in pieces of 3333 and read in pieces of up to 4096 keep the two sides'
    // boundaries from lining up. Both sides write before they read, so at least one direction has
    // to fit into the socket buffers; much larger sizes could leave each waiting for the other.
    const Bytes fromPeer = Pattern(100000);
    const Bytes fromClient = Pattern(70000);
    ScriptedPeer peer("127.0.1.3", kPort);
    peer.SendChunked(fromPeer, 3333, 1ms).Read(fromClient.size()).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();

    auto s = MakeSocket();
    ASSERT_EQ(0, Socket_connect(s.get(), nullptr, Ip("127.0.1.3"), kPort, 2000));
    ASSERT_TRUE(peer.WaitConnected(2s));

    // The string belongs to the caller and is released with free, not delete.
    char* address = Socket_getPeerAddress(s.get());
    ASSERT_NE(nullptr, address);
    EXPECT_STREQ("127.0.1.3:62001", address);
    std::free(address);

    // Writing nothing returns 0 and is no error. The next write must report the full 70000, so a
    // partial send is not passed on to the caller.
    EXPECT_EQ(0, Socket_write(s.get(), fromClient.data(), 0));
    EXPECT_EQ(static_cast<int>(fromClient.size()),
              Socket_write(s.get(), fromClient.data(), static_cast<int>(fromClient.size())));
    int last = 0;
    const Bytes got = ReadAll(s.get(), &last);
    EXPECT_EQ(kSocketClosed, last);
    EXPECT_EQ(fromPeer, got);
    // Received is compared only after the script has finished, when all the client's bytes have
    // been taken in.
    ASSERT_TRUE(peer.WaitFinished(5s));
    EXPECT_TRUE(peer.Succeeded()) << peer.Error();
    EXPECT_EQ(fromClient, peer.Received());
}

TEST(SocketData, SilenceIsWouldBlockAndCloseIsEndOfStream)
{
    ScriptedPeer peer("127.0.1.4", kPort);
    peer.Stall(300ms).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();

    auto s = MakeSocket();
    ASSERT_EQ(0, Socket_connect(s.get(), nullptr, Ip("127.0.1.4"), kPort, 2000));
    uint8_t buf[16];
    // These two calls must run within the 300 ms of silence; after it the close would make the
    // socket readable.
    EXPECT_EQ(kSocketNothingYet, Socket_check(s.get()));
    EXPECT_EQ(kSocketWouldBlock, Socket_read(s.get(), buf, sizeof buf));

    // The close wakes the check and shows as end of stream, every time, so
    // a receive loop ends instead of spinning on "nothing read".
    const auto deadline = Clock::now() + 3s;
    int checks = 0;
    while (Socket_check(s.get()) != kSocketReadable && Clock::now() < deadline) ++checks;
    EXPECT_EQ(kSocketClosed, Socket_read(s.get(), buf, sizeof buf));
    // The second read must report the close again: end of stream is a lasting state, not an event
    // used up by the first read.
    EXPECT_EQ(kSocketClosed, Socket_read(s.get(), buf, sizeof buf));
    EXPECT_EQ(kSocketReadable, Socket_check(s.get()));
    // At least one check has to return empty-handed during the stall, which shows that it does not
    // block until something happens.
    EXPECT_GT(checks, 0);
}

TEST(SocketData, ConnectsByNumericHostName)
{
    ScriptedPeer peer("127.0.1.8", kPort);
    peer.Send({1, 2, 3}).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    auto s = MakeSocket();
    // The numeric address is 0 here, so the connection can only come from the host string.
    ASSERT_EQ(0, Socket_connect(s.get(), "127.0.1.8", 0, kPort, 2000));
    int last = 0;
    EXPECT_EQ((Bytes{1, 2, 3}), ReadAll(s.get(), &last));
    EXPECT_EQ(kSocketClosed, last);
}

// Writes until the peer's and our socket buffers are full; the write must
// then give up within the stall bound instead of waiting for ever.
void ExpectStalledWriteEnds(const char* address, int stallMs)
{
    ScriptedPeer peer(address, kPort);
    peer.SetReceiveBufferSize(4096);
    peer.Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    auto s = MakeSocket();
    ASSERT_EQ(0, Socket_connect(s.get(), nullptr, Ip(address), kPort, 2000));
    // Zero leaves the handle's own setting alone, and the expected bound is then kSocketStallMs.
    if (stallMs > 0) s->writeStallMs = stallMs;
    const int bound = stallMs > 0 ? stallMs : kSocketStallMs;

    // 64 MiB is far more than the socket buffers are expected to take, and its 67108864 bytes
    // still fit the int length.
    const Bytes big = Pattern(64 << 20);
    const auto start = Clock::now();
    // The result is -1 although part of the data has left: a caller cannot learn from it how much
    // was sent.
    EXPECT_EQ(-1, Socket_write(s.get(), big.data(), static_cast<int>(big.size())));
    const auto waited = MsSince(start);
    EXPECT_EQ(kTimedOut, Socket_lastError(s.get()));
    // For a bound of 400 the wait must lie from 350 up to, but not including, 3400 ms.
    EXPECT_GE(waited, bound - 50);
    EXPECT_LT(waited, bound + 3000);
    peer.Stop();
}

TEST(SocketWrite, NeverReadingPeerEndsTheWriteWithinAShortBound)
{
    ExpectStalledWriteEnds("127.0.1.5", 400);
}

TEST(SocketWrite, NeverReadingPeerEndsTheWriteWithinTheDefaultBound)
{
    ExpectStalledWriteEnds("127.0.1.6", 0);
}

TEST(SocketWrite, ClosedPeerFailsWithoutSignal)
{
    ScriptedPeer peer("127.0.1.7", kPort);
    peer.Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    auto s = MakeSocket();
    ASSERT_EQ(0, Socket_connect(s.get(), nullptr, Ip("127.0.1.7"), kPort, 2000));
    int last = 0;
    // Reading to the end first makes sure the peer's close has arrived before anything is written.
    ReadAll(s.get(), &last);
    ASSERT_EQ(kSocketClosed, last);
    const Bytes data = Pattern(1000);
    int result = 0;
    // The first writes may succeed, since the system only buffers them; the peer's reset then
    // makes a later one fail. Hence up to 50 tries.
    for (int i = 0; i < 50 && result != -1; ++i) result = Socket_write(s.get(), data.data(), 1000);
    EXPECT_EQ(-1, result);  // EPIPE or ECONNRESET, and the process is still here
}

TEST(SocketHandle, WithoutDescriptor)
{
    auto s = MakeSocket();
    EXPECT_EQ(-1, s->fd);
    uint8_t buf[8] = {};
    EXPECT_EQ(kSocketError, Socket_read(s.get(), buf, sizeof buf));
    EXPECT_EQ(-1, Socket_write(s.get(), buf, sizeof buf));
    EXPECT_EQ(kSocketCheckFailed, Socket_check(s.get()));
    EXPECT_EQ(nullptr, Socket_getPeerAddress(s.get()));
    EXPECT_EQ(kSocketError, Socket_read(nullptr, buf, 1));
    // Destroying null must be harmless, as with free.
    Socket_destroy(nullptr);
    const auto start = Clock::now();
    // release gives up ownership first, so the deleter does not destroy the handle a second time.
    Socket_destroy(s.release());
    EXPECT_LT(MsSince(start), 500);
}

}  // namespace
