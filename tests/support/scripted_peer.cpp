#include "scripted_peer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace mirel_test {

namespace {

// The few calls that differ between BSD sockets and Winsock. Descriptors are
// ints on both: a Winsock handle fits one (its upper half is always empty).
#if defined(_WIN32)
using SockLen = int;
using IoSize = int;
// Winsock raises no SIGPIPE, so send needs no flag here.
constexpr int kNoSignal = 0;
constexpr int kShutBoth = SD_BOTH;
constexpr int kWouldBlock = WSAEWOULDBLOCK;
// Winsock has one code for both conditions; the shared code tests both names because POSIX allows
// two different values.
constexpr int kAgain = WSAEWOULDBLOCK;
constexpr int kInterrupted = WSAEINTR;
constexpr int kAborted = WSAECONNABORTED;
constexpr int kReset = WSAECONNRESET;

// Winsock is started once for the whole test program.
struct WinsockUser {
    WinsockUser()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
} g_winsock;

SOCKET Sock(int fd) { return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<intptr_t>(fd)); }
// INVALID_SOCKET becomes -1, so the shared code can test fd < 0 on either system.
int FdOf(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<intptr_t>(s)); }
int LastError() { return WSAGetLastError(); }
std::string ErrorText(int error) { return "Winsock error " + std::to_string(error); }
void CloseFd(int fd) { closesocket(Sock(fd)); }
int NewStreamSocket() { return FdOf(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); }
void SetNonBlocking(int fd)
{
    u_long on = 1;
    ioctlsocket(Sock(fd), FIONBIO, &on);
}
int PollFds(pollfd* fds, int count, int timeoutMs)
{
    return WSAPoll(fds, static_cast<ULONG>(count), timeoutMs);
}
pollfd PollEntry(int fd, short events) { return pollfd{Sock(fd), events, 0}; }
int AcceptNonBlocking(int listenFd)
{
    const int fd = FdOf(accept(Sock(listenFd), nullptr, nullptr));
    if (fd >= 0) SetNonBlocking(fd);
    return fd;
}
// The wake: a loopback UDP socket connected to itself, in both slots.
bool MakeWake(int wake[2])
{
    // WSAPoll accepts sockets only, so a pipe could not be polled together with the connection.
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    // The order matters: bind with port 0 picks a free port, getsockname writes that port back
    // into `self`, and connect then aims the socket at it, so a plain send arrives at its own
    // receiving side.
    if (bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        closesocket(s);
        return false;
    }
    wake[0] = wake[1] = FdOf(s);
    SetNonBlocking(wake[0]);
    return true;
}
void SignalWake(int wake[2])
{
    const char byte = 1;
    send(Sock(wake[1]), &byte, 1, 0);
}
void CloseWake(int wake[2])
{
    // Both slots hold the same socket, so it is closed once.
    if (wake[0] >= 0) CloseFd(wake[0]);
    wake[0] = wake[1] = -1;
}
#else
using SockLen = socklen_t;
using IoSize = ssize_t;
// Without this flag, sending to a client that has gone would raise SIGPIPE and by default end the
// test program; with it, send returns an error that becomes the step's failure text.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
constexpr int kWouldBlock = EWOULDBLOCK;
constexpr int kAgain = EAGAIN;
constexpr int kInterrupted = EINTR;
constexpr int kAborted = ECONNABORTED;
constexpr int kReset = ECONNRESET;

int Sock(int fd) { return fd; }
int LastError() { return errno; }
std::string ErrorText(int error) { return std::strerror(error); }
void CloseFd(int fd) { close(fd); }
int NewStreamSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
void SetNonBlocking(int fd)
{
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, (flags < 0 ? 0 : flags) | O_NONBLOCK);
}
int PollFds(pollfd* fds, int count, int timeoutMs) { return poll(fds, static_cast<nfds_t>(count), timeoutMs); }
pollfd PollEntry(int fd, short events) { return pollfd{fd, events, 0}; }
// On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so it is requested
// here in the same call.
int AcceptNonBlocking(int listenFd) { return accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }
bool MakeWake(int wake[2]) { return pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0; }
void SignalWake(int wake[2])
{
    const char byte = 1;
    // A failed write on a full pipe needs no handling: the pipe is already readable, which is all
    // the wake has to achieve.
    ssize_t ignored = write(wake[1], &byte, 1);
    (void)ignored;
}
void CloseWake(int wake[2])
{
    for (int i = 0; i < 2; ++i) {
        if (wake[i] >= 0) close(wake[i]);
        wake[i] = -1;
    }
}
#endif

using Clock = std::chrono::steady_clock;

// A negative time, such as kForever, means no deadline and becomes time_point::max(), which
// PollTimeout recognises. Zero gives a deadline that has already come, so a wait only checks the
// present state.
Clock::time_point DeadlineAfter(Millis time)
{
    return time.count() < 0 ? Clock::time_point::max() : Clock::now() + time;
}

int PollTimeout(Clock::time_point deadline)
{
    // poll takes -1 as "wait without limit"; subtracting now from max() would give a finite number
    // instead.
    if (deadline == Clock::time_point::max()) return -1;
    // The cast drops fractions: 1.9 ms left becomes 1, and 0.6 ms becomes 0, so a wait can end
    // just under a millisecond early.
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in& out, std::string& error)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    // inet_pton parses only dotted numbers and looks up no names, so "localhost" is refused.
    if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return false;
    }
    // Test peers live on loopback only.
    if ((ntohl(out.sin_addr.s_addr) >> 24) != 127) {
        error = "not a loopback address: " + address;
        return false;
    }
    return true;
}

// socket + SO_REUSEADDR + bind + listen; -1 with error set on failure.
int Listen(const std::string& address, uint16_t port, int backlog, int receiveBuffer, std::string& error)
{
    sockaddr_in addr;
    if (!MakeAddress(address, port, addr, error)) return -1;
    const int fd = NewStreamSocket();
    if (fd < 0) {
        error = "socket: " + ErrorText(LastError());
        return -1;
    }
    const int on = 1;
    // On POSIX systems this lets a test bind a port again while connections from an earlier run
    // are still in TIME_WAIT.
    setsockopt(Sock(fd), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    // Set before listen, so that connections accepted later start with this size. Zero or less
    // keeps the system default.
    if (receiveBuffer > 0)
        setsockopt(Sock(fd), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    if (bind(Sock(fd), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(Sock(fd), backlog) != 0) {
        // The error text is built before CloseFd, since closing may overwrite the last error.
        error = "bind/listen " + address + ":" + std::to_string(port) + ": " + ErrorText(LastError());
        CloseFd(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Appends the lowest `width` bytes, least significant first: value 0x0102 with width 4 appends 02
// 01 00 00. Higher bytes are dropped without notice, so 0x1FF with width 1 appends FF. The width
// must not exceed 8, because shifting a 64-bit value by 64 or more is undefined.
void AppendLE(Bytes& out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// ---------------------------------------------------------------------------
// ScriptedPeer

ScriptedPeer::ScriptedPeer(std::string address, uint16_t port) : m_address(std::move(address)), m_port(port) {}

ScriptedPeer::~ScriptedPeer()
{
    Stop();
}

// Like the other builder calls, this only queues a step and takes no lock. The worker reads
// m_script without one too, so the script must be complete before Start.
ScriptedPeer& ScriptedPeer::Send(Bytes bytes)
{
    m_script.push_back({Step::Kind::Send, std::move(bytes), 0, Millis(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::SendChunked(Bytes bytes, size_t chunkSize, Millis pause)
{
    // Send and SendChunked share one kind of step: `count` carries the chunk size and `time` the
    // pause between chunks.
    m_script.push_back({Step::Kind::Send, std::move(bytes), chunkSize, pause});
    return *this;
}

ScriptedPeer& ScriptedPeer::Delay(Millis time)
{
    m_script.push_back({Step::Kind::Delay, {}, 0, time});
    return *this;
}

ScriptedPeer& ScriptedPeer::Read(size_t n, Millis timeout)
{
    m_script.push_back({Step::Kind::Read, {}, n, timeout});
    return *this;
}

ScriptedPeer& ScriptedPeer::ReadMessage(Millis timeout)
{
    m_script.push_back({Step::Kind::ReadMessage, {}, 0, timeout});
    return *this;
}

ScriptedPeer& ScriptedPeer::WaitClientClose(Millis timeout)
{
    m_script.push_back({Step::Kind::WaitClientClose, {}, 0, timeout});
    return *this;
}

ScriptedPeer& ScriptedPeer::Stall(Millis time)
{
    m_script.push_back({Step::Kind::Stall, {}, 0, time});
    return *this;
}

ScriptedPeer& ScriptedPeer::Close()
{
    m_script.push_back({Step::Kind::Close, {}, 0, Millis(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::Reset()
{
    m_script.push_back({Step::Kind::Reset, {}, 0, Millis(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::AcceptNext(Millis timeout)
{
    m_script.push_back({Step::Kind::AcceptNext, {}, 0, timeout});
    return *this;
}

bool ScriptedPeer::Start()
{
    // A joinable thread must not be assigned over, as that would terminate the program. The thread
    // stays joinable after the script ends, until Stop joins it.
    if (m_worker.joinable()) {
        Fail("already started");
        return false;
    }
    std::string error;
    m_listenFd = Listen(m_address, m_port, 8, m_receiveBuffer, error);
    if (m_listenFd < 0) {
        Fail(error);
        return false;
    }
    SetNonBlocking(m_listenFd);
    if (!MakeWake(m_wake)) {
        Fail("wake: " + ErrorText(LastError()));
        CloseFd(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // Started last, since the worker uses the listener and the wake at once without checking them.
    m_worker = std::thread([this] { Run(); });
    return true;
}

// May be called again, as the destructor does after an explicit Stop: closed descriptors are reset
// to -1 and the joined thread is no longer joinable, so each step is skipped.
void ScriptedPeer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the wake is signalled, because Sleep reads this flag to tell a stop from time
        // that has passed. The lock is released before the join, since the worker needs it to
        // finish.
        m_stopping = true;
    }
    if (m_wake[1] >= 0) SignalWake(m_wake);
    // The sockets are closed only after the join, so the worker cannot be using a descriptor that
    // is closed or already reused.
    if (m_worker.joinable()) m_worker.join();
    CloseConnection();
    if (m_listenFd >= 0) CloseFd(m_listenFd);
    m_listenFd = -1;
    CloseWake(m_wake);
}

// Counts clients accepted so far, not those still connected. The condition is tested before
// waiting, so one already met returns at once. kForever has no special meaning in these Wait
// calls: a negative deadline just reports the present state.
bool ScriptedPeer::WaitConnected(Millis deadline, size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_connections >= count; });
}

// Also returns true when the script failed; Succeeded() tells the two apart.
bool ScriptedPeer::WaitFinished(Millis deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_finished; });
}

// The total covers all connections since Start, not the current step. If the script fails short of
// n bytes, this still waits out the deadline.
bool ScriptedPeer::WaitReceived(size_t n, Millis deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_received.size() >= n; });
}

// Returns a copy, so the caller can inspect it while the worker goes on recording.
Bytes ScriptedPeer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

size_t ScriptedPeer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

bool ScriptedPeer::Succeeded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_succeeded;
}

std::string ScriptedPeer::Error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

// Keeps the first reason only. When Stop interrupts a read, WaitFor stores "stopped" and the
// read's later time-out text is ignored. It locks m_mutex, which is not recursive, so it must not
// be called with that lock held.
void ScriptedPeer::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error.empty()) m_error = why;
}

void ScriptedPeer::Record(const uint8_t* data, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.insert(m_received.end(), data, data + n);
    m_changed.notify_all();
}

// On Linux, closing with client bytes unread sends a reset, so the client may see an error instead
// of an orderly end of stream. A script that needs the orderly end should read those bytes first.
void ScriptedPeer::CloseConnection()
{
    if (m_connFd < 0) return;
    shutdown(Sock(m_connFd), kShutBoth);
    CloseFd(m_connFd);
    m_connFd = -1;
}

void ScriptedPeer::ResetConnection()
{
    if (m_connFd < 0) return;
    // A zero linger time makes the close send a reset.
    linger abort{};
    abort.l_onoff = 1;
    abort.l_linger = 0;
    setsockopt(Sock(m_connFd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    CloseFd(m_connFd);
    m_connFd = -1;
}

void ScriptedPeer::Run()
{
    // The first client may take any time to come; only Stop or a socket error ends this wait. With
    // an empty script, being accepted is enough to succeed.
    bool ok = Accept(kForever);
    for (size_t i = 0; ok && i < m_script.size(); ++i) ok = RunStep(m_script[i]);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set on failure too, so WaitFinished does not hang on a broken script. It also keeps the
        // final WaitFor below from recording "stopped" when Stop ends a script that is already
        // over.
        m_finished = true;
        m_succeeded = ok;
        m_changed.notify_all();
    }
    // Hold the connection, silent, until Stop().
    WaitFor(-1, 0, Clock::time_point::max());
}

// With fd -1 only the wake is polled, which makes this an interruptible sleep. A time-out stores
// no error, leaving the caller to give its own reason. The wake byte is never read, so after Stop
// every later call returns false at once.
bool ScriptedPeer::WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p[2] = {PollEntry(m_wake[0], POLLIN), PollEntry(fd, events)};
        const int r = PollFds(p, fd >= 0 ? 2 : 1, PollTimeout(deadline));
        // A signal restarts the poll with the time left to the same deadline, so interruptions do
        // not lengthen the wait.
        if (r < 0 && LastError() == kInterrupted) continue;
        if (r < 0) {
            Fail("poll: " + ErrorText(LastError()));
            return false;
        }
        // Tested before fd, so Stop wins even when the socket is ready as well.
        if (p[0].revents) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Written directly rather than through Fail, which would lock m_mutex a second time.
            if (!m_finished && m_error.empty()) m_error = "stopped";
            return false;
        }
        if (r == 0) return false;
        // An error or hang-up on fd also counts as ready; the caller's next socket call then
        // reports it.
        return true;
    }
}

bool ScriptedPeer::Sleep(Millis time)
{
    // Returns true when the time passed, false when Stop() came first.
    const auto deadline = DeadlineAfter(time);
    // The result is false both on time-out and on stop, so m_stopping decides below.
    WaitFor(-1, 0, deadline);
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_stopping;
}

bool ScriptedPeer::Accept(Millis timeout)
{
    CloseConnection();
    // Fixed once, so retries in the loop share one time limit.
    const auto deadline = DeadlineAfter(timeout);
    for (;;) {
        if (!WaitFor(m_listenFd, POLLIN, deadline)) {
            Fail("no client connected");
            return false;
        }
        const int fd = AcceptNonBlocking(m_listenFd);
        if (fd < 0) {
            const int error = LastError();
            // A client can give up between poll and accept, leaving nothing to take. The listener
            // is non-blocking so that this returns here instead of hanging where Stop could not
            // reach it.
            if (error == kAgain || error == kWouldBlock || error == kInterrupted || error == kAborted) continue;
            Fail("accept: " + ErrorText(error));
            return false;
        }
        m_connFd = fd;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_connections;
        m_changed.notify_all();
        return true;
    }
}

bool ScriptedPeer::RunStep(const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Send:
        return SendBytes(step.bytes, step.count, step.time);
    case Step::Kind::Delay:
        return Sleep(step.time);
    case Step::Kind::Read:
        return ReadExactly(step.count, DeadlineAfter(step.time));
    case Step::Kind::ReadMessage: {
        const auto deadline = DeadlineAfter(step.time);
        const size_t before = Received().size();
        if (!ReadExactly(24, deadline)) return false;
        const Bytes all = Received();
        const uint8_t* h = all.data() + before;
        const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(h[8]) | static_cast<uint32_t>(h[9]) << 8 |
                                                    static_cast<uint32_t>(h[10]) << 16 |
                                                    static_cast<uint32_t>(h[11]) << 24);
        return length <= 0 || ReadExactly(static_cast<size_t>(length), deadline);
    }
    case Step::Kind::WaitClientClose:
        return ReadUntilClosed(DeadlineAfter(step.time));
    case Step::Kind::Stall:
        Sleep(step.time);
        return true;  // a stall cut short by Stop() is still a stall
    case Step::Kind::Close:
        CloseConnection();
        return true;
    case Step::Kind::Reset:
        ResetConnection();
        return true;
    case Step::Kind::AcceptNext:
        return Accept(step.time);
    }
    return false;
}

bool ScriptedPeer::SendBytes(const Bytes& bytes, size_t chunk, Millis pause)
{
    if (m_connFd < 0) {
        Fail("send: no connection");
        return false;
    }
    // 20 bytes in chunks of 7 go out up to offsets 7, 14 and 20, with a pause after the first two
    // only. Empty input sends nothing and succeeds.
    const size_t piece = chunk == 0 ? bytes.size() : chunk;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const size_t end = std::min(bytes.size(), sent + piece);
        while (sent < end) {
            // send may take only part of a piece; the inner loop continues from `sent` until the
            // piece is out.
            const IoSize n = send(Sock(m_connFd), reinterpret_cast<const char*>(bytes.data()) + sent,
                                  static_cast<int>(end - sent), kNoSignal);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            const int error = n < 0 ? LastError() : 0;
            if (n < 0 && error == kInterrupted) continue;
            if (n < 0 && (error == kAgain || error == kWouldBlock)) {
                // Each blocked wait gets a fresh limit, so a slow client that keeps reading does
                // not fail the step, however long the whole send takes.
                if (!WaitFor(m_connFd, POLLOUT, DeadlineAfter(kDefaultStepTimeout))) {
                    Fail("send: the client reads nothing");
                    return false;
                }
                continue;
            }
            Fail("send: " + ErrorText(error));
            return false;
        }
        if (sent < bytes.size() && pause.count() > 0 && !Sleep(pause)) return false;
    }
    return true;
}

bool ScriptedPeer::ReadExactly(size_t n, Clock::time_point deadline)
{
    if (m_connFd < 0) {
        Fail("read: no connection");
        return false;
    }
    uint8_t buffer[65536];
    size_t got = 0;
    while (got < n) {
        // Never asks for more than the step still needs; later bytes stay in the socket for the
        // next step.
        const IoSize r = recv(Sock(m_connFd), reinterpret_cast<char*>(buffer), static_cast<int>(std::min(sizeof buffer, n - got)), 0);
        if (r > 0) {
            // Recorded as it arrives, so a step that fails halfway still leaves its bytes in
            // Received().
            Record(buffer, static_cast<size_t>(r));
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) {
            Fail("read: the client closed after " + std::to_string(got) + " of " + std::to_string(n) + " bytes");
            return false;
        }
        const int error = LastError();
        if (error == kInterrupted) continue;
        if (error != kAgain && error != kWouldBlock) {
            Fail("read: " + ErrorText(error));
            return false;
        }
        if (!WaitFor(m_connFd, POLLIN, deadline)) {
            Fail("read: timed out after " + std::to_string(got) + " of " + std::to_string(n) + " bytes");
            return false;
        }
    }
    return true;
}

bool ScriptedPeer::ReadUntilClosed(Clock::time_point deadline)
{
    if (m_connFd < 0) {
        Fail("read: no connection");
        return false;
    }
    uint8_t buffer[65536];
    for (;;) {
        const IoSize r = recv(Sock(m_connFd), reinterpret_cast<char*>(buffer), static_cast<int>(sizeof buffer), 0);
        if (r > 0) {
            Record(buffer, static_cast<size_t>(r));
            continue;
        }
        if (r == 0) return true;
        const int error = LastError();
        if (error == kInterrupted) continue;
        if (error == kReset) return true;  // closed with data unread: still closed
        if (error != kAgain && error != kWouldBlock) {
            Fail("read: " + ErrorText(error));
            return false;
        }
        // The deadline is checked only when no data is waiting, so bytes already received are
        // recorded first.
        if (!WaitFor(m_connFd, POLLIN, deadline)) {
            Fail("the client did not close in time");
            return false;
        }
    }
}

// ---------------------------------------------------------------------------
// FullBacklogListener

FullBacklogListener::FullBacklogListener(std::string address, uint16_t port)
    : m_address(std::move(address)), m_port(port)
{
}

FullBacklogListener::~FullBacklogListener()
{
    // The fillers stay open until here, holding their places in the queue for the life of the
    // listener.
    for (int fd : m_fillers) CloseFd(fd);
    if (m_listenFd >= 0) CloseFd(m_listenFd);
}

bool FullBacklogListener::Start()
{
    m_listenFd = Listen(m_address, m_port, 0, 0, m_error);
    if (m_listenFd < 0) return false;
    sockaddr_in addr;
    // The result needs no check: Listen has already accepted this same address.
    MakeAddress(m_address, m_port, addr, m_error);
    // The kernel queues a few connections beyond the backlog; fill them all.
    for (int i = 0; i < 64; ++i) {
        const int fd = NewStreamSocket();
        if (fd < 0) {
            m_error = "socket: " + ErrorText(LastError());
            return false;
        }
        SetNonBlocking(fd);
        if (connect(Sock(fd), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            m_fillers.push_back(fd);
            continue;
        }
        pollfd p = PollEntry(fd, POLLOUT);
        int r;
        do {
            // A filler that has not connected within 200 ms is taken as proof of a full queue.
            r = PollFds(&p, 1, 200);
        } while (r < 0 && LastError() == kInterrupted);
        int error = 0;
        SockLen length = sizeof error;
        // A failed connect also makes the socket ready, so SO_ERROR must be read to tell success
        // from refusal.
        if (r == 1 && getsockopt(Sock(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
            error == 0) {
            m_fillers.push_back(fd);
            continue;
        }
        // Only connected fillers are kept; this one is closed whether it hung or failed.
        CloseFd(fd);
        if (r == 0) return true;  // this one hung: the queue is full
        m_error = "filler connect failed: " + ErrorText(error ? error : LastError());
        return false;
    }
    m_error = "the accept queue never filled";
    return false;
}

}  // namespace mirel_test
