// Linux platform part of the session layer: pthread mutex, POSIX semaphore,
// pthread thread, BSD sockets with poll().
#include "clientsession.h"

#include "FileLogger.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// MIRELMutex

MIRELMutex::MIRELMutex()
{
    pthread_mutex_init(&m_mutex, nullptr);
}

MIRELMutex::~MIRELMutex()
{
    // Nobody may hold or wait for the mutex at this point; destroying a locked pthread mutex is
    // undefined.
    pthread_mutex_destroy(&m_mutex);
}

void MIRELMutex::Lock()
{
    pthread_mutex_lock(&m_mutex);
}

void MIRELMutex::Unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

// ---------------------------------------------------------------------------
// MIRELSem

MIRELSem::~MIRELSem()
{
    destroy();
}

bool MIRELSem::create(int initial)
{
    // The old semaphore goes first, so every failure below leaves the holder empty. No thread may
    // still be waiting on it.
    destroy();
    // Has to come before the cast below, which would turn -1 into 4294967295.
    if (initial < 0) return false;
    auto* sem = new (std::nothrow) sem_t;
    if (!sem) return false;
    if (sem_init(sem, 0, static_cast<unsigned>(initial)) != 0) {
        delete sem;
        return false;
    }
    // Stored only after sem_init succeeded, so a non-null m_sem stands for an initialised
    // semaphore; wait, post and destroy rely on that.
    m_sem = sem;
    return true;
}

void MIRELSem::wait()
{
    if (!m_sem) return;
    // A signal handler can interrupt sem_wait without a count having been taken, so only EINTR
    // repeats the wait.
    while (sem_wait(m_sem) != 0 && errno == EINTR) {
    }
}

bool MIRELSem::wait(int timeoutMs)
{
    if (!m_sem) return false;
    // sem_timedwait measures against the wall clock.
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Zero and negative time-outs give a deadline that is already due: a count that is available
    // is still taken, otherwise the call returns false at once.
    const long long ms = timeoutMs > 0 ? timeoutMs : 0;
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>((ms % 1000) * 1000000);
    // sem_timedwait rejects a tv_nsec of a full second or more. With 1500 ms from 10.7 s, the sums
    // are 11 s and 1200000000 ns, carried to 12 s and 200000000 ns. Both parts were below one
    // second, so one carry is enough.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        // The deadline is absolute and computed once, so a retry after a signal does not lengthen
        // the wait.
        if (sem_timedwait(m_sem, &deadline) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void MIRELSem::post()
{
    if (m_sem) sem_post(m_sem);
}

void MIRELSem::destroy()
{
    if (!m_sem) return;
    sem_destroy(m_sem);
    delete m_sem;
    // Makes a second destroy a no-op; create and the destructor both call it without asking
    // whether a semaphore is held.
    m_sem = nullptr;
}

// ---------------------------------------------------------------------------
// MIRELThread, platform part

namespace {

void* ThreadEntry(void* record)
{
    MIRELThread::Run(record);
    return nullptr;
}

}  // namespace

bool MIRELThread::StartPlatform(void* record)
{
    // When pthread_create fails, the contents of m_thread are undefined, so the handle may be used
    // only after a true result.
    return pthread_create(&m_thread, nullptr, ThreadEntry, record) == 0;
}

void MIRELThread::JoinPlatform()
{
    // A pthread may be joined or detached once, not both; after either call m_thread must not be
    // used for another join or detach.
    pthread_join(m_thread, nullptr);
}

void MIRELThread::DetachPlatform()
{
    pthread_detach(m_thread);
}

bool MIRELThread::IsCurrentThread() const
{
    // m_joinable is tested first because m_thread names no usable thread without it.
    return m_joinable && pthread_equal(m_thread, pthread_self());
}

// ---------------------------------------------------------------------------
// Sockets

namespace {

using Clock = std::chrono::steady_clock;

void LogConnect(const char* text)
{
    if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib")) log->SaveMessage(-1, "lib_connect", text);
}

int MsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative time-out would make poll wait without limit, so a deadline that has passed
    // becomes 0. Fractions are cut off: 0.9 ms left also gives 0.
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// poll() on one descriptor until an event or the deadline; EINTR resumes the
// wait with the time that is left. Returns poll's result (0 = time-out).
int PollUntil(int fd, short events, Clock::time_point deadline, short* revents)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, MsUntil(deadline));
        if (r < 0 && errno == EINTR) continue;
        // revents is written only when an event arrived; after a time-out or an error the caller's
        // value stands.
        if (r > 0) *revents = p.revents;
        return r;
    }
}

void CloseDescriptor(sSocket* sock)
{
    if (sock->fd >= 0) {
        close(sock->fd);
        // Marks the record as closed, so a later call cannot close a descriptor number the system
        // has since given to something else.
        sock->fd = -1;
    }
}

int Fail(sSocket* sock, int error, int code)
{
    // The error was read from errno by the caller and arrives by value, so the close below cannot
    // overwrite it.
    sock->lastError = error;
    CloseDescriptor(sock);
    return code;
}

}  // namespace

sSocket* Socket_create()
{
    return new (std::nothrow) sSocket;
}

namespace {

void IgnoreBrokenPipe()
{
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The setting holds for the whole process: writing to a connection the peer has closed then
    // fails with EPIPE instead of ending the program.
    sigaction(SIGPIPE, &ignore, nullptr);
}

void DrainWake(int wakeFd)
{
    uint64_t drained;
    // Reads until nothing is left, which needs a non-blocking wakeFd; a blocking one would hang
    // here once it is empty.
    while (read(wakeFd, &drained, sizeof drained) > 0) {
    }
}

// The one connect of the layer: a non-blocking socket with its options, the
// connect, and the wait for its outcome (or for the owner's wake).
int ConnectIPv4(sSocket* sock, const sockaddr_in& address, uint32_t timeoutMs, int wakeFd,
                bool (*cancelled)(void*), void* context)
{
    // One deadline covers the whole wait, however many signals or wakes interrupt it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto stop = [&] { return cancelled && cancelled(context); };
    if (stop()) return kSocketConnectCancelled;

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(sock, errno, kSocketNotCreated);
    // Stored before any option is set, so that each Fail from here on closes the descriptor.
    sock->fd = fd;
    LogConnect("Socket created");

    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return Fail(sock, errno, kSocketReuseAddrRefused);

    // A dead server shows within about 9 s of silence; failures are harmless.
    const int idle = 5, interval = 2, count = 2;
    // The first probe goes out after 5 s of silence and the second 2 s later; with no answer the
    // connection is dropped after another 2 s, so 5 + 2 * 2 = 9.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);

    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // An interrupted non-blocking connect goes on in the background.
        if (errno != EINPROGRESS && errno != EWOULDBLOCK && errno != EINTR)
            return Fail(sock, errno, kSocketConnectRefused);
        for (;;) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            // The second entry is left out when there is no wake descriptor.
            const int r = poll(fds, wakeFd >= 0 ? 2 : 1, MsUntil(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return Fail(sock, ETIMEDOUT, kCodeConnectTimeout);
            if (r < 0) {
                const int error = errno;
                return Fail(sock, error, error);
            }
            // The wake is looked at before the socket, so a stop wins even if the connection
            // completed in the same poll. Draining comes before asking: a wake signalled after the
            // drain ends the next poll, so it is not lost. A wake without a stop just resumes the
            // wait under the same deadline.
            if (wakeFd >= 0 && (fds[1].revents & POLLIN)) {
                DrainWake(wakeFd);
                if (stop()) return Fail(sock, ECANCELED, kSocketConnectCancelled);
                continue;
            }
            if (fds[0].revents) break;
        }
        // Writable also means "failed": the outcome is in SO_ERROR.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) return Fail(sock, error, kSocketConnectRefused);
    }

    LogConnect("Socket connected");
    return 0;
}

sockaddr_in IPv4Address(uint32_t ipv4, int port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // ipv4 is already in network byte order and is stored as it is; only the port needs
    // converting.
    address.sin_addr.s_addr = ipv4;
    return address;
}

}  // namespace

int Socket_connect(sSocket* sock, const char* hostName, uint32_t ipv4, int port, uint32_t timeoutMs)
{
    if (!sock) return kSocketNotCreated;
    IgnoreBrokenPipe();
    CloseDescriptor(sock);
    sock->lastError = 0;

    sockaddr_in address = IPv4Address(ipv4, port);
    // A host name takes precedence over ipv4. The lookup runs before ConnectIPv4 starts its
    // deadline, so its time is not counted in timeoutMs.
    if (hostName) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || !found) {
            if (found) freeaddrinfo(found);
            // getaddrinfo reports through its own codes rather than errno, so a fixed errno value
            // is recorded.
            sock->lastError = ENOENT;
            return kSocketHostNotFound;
        }
        // Only the first result is used. The cast holds because the hints admit IPv4 addresses
        // only.
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    return ConnectIPv4(sock, address, timeoutMs, -1, nullptr, nullptr);
}

int Socket_connectWake(sSocket* sock, uint32_t ipv4, int port, uint32_t timeoutMs, int wakeFd,
                       bool (*cancelled)(void*), void* context)
{
    if (!sock) return kSocketNotCreated;
    IgnoreBrokenPipe();
    CloseDescriptor(sock);
    sock->lastError = 0;
    return ConnectIPv4(sock, IPv4Address(ipv4, port), timeoutMs, wakeFd, cancelled, context);
}

int Socket_check(sSocket* sock)
{
    if (!sock || sock->fd < 0) return kSocketCheckFailed;
    // 100 * 1000 ns are the 100 microseconds; ppoll is used because poll counts in whole
    // milliseconds.
    const timespec wait{0, 100 * 1000};
    for (;;) {
        pollfd p{sock->fd, POLLIN, 0};
        const int r = ppoll(&p, 1, &wait, nullptr);
        if (r < 0) {
            if (errno == EINTR) continue;
            sock->lastError = errno;
            return kSocketCheckFailed;
        }
        if (r == 0) return kSocketNothingYet;
        // poll reports a descriptor that is not open as an event, not as a failure, so it must be
        // caught before the result counts as readable.
        if (p.revents & POLLNVAL) {
            sock->lastError = EBADF;
            return kSocketCheckFailed;
        }
        // Data, end of stream or a pending error: the next read tells which.
        return kSocketReadable;
    }
}

int Socket_read(sSocket* sock, uint8_t* buf, int len)
{
    if (!sock) return kSocketError;
    if (sock->fd < 0) {
        sock->lastError = EBADF;
        return kSocketError;
    }
    // A recv of zero bytes may return 0, which would be taken for the peer's close below.
    if (len <= 0) return kSocketWouldBlock;
    for (;;) {
        const ssize_t n = recv(sock->fd, buf, static_cast<size_t>(len), 0);
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return kSocketClosed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketWouldBlock;
        sock->lastError = errno;
        return kSocketError;
    }
}

int Socket_write(sSocket* sock, const uint8_t* buf, int len)
{
    if (!sock) return -1;
    if (sock->fd < 0) {
        sock->lastError = EBADF;
        return -1;
    }
    if (len < 1) return len;

    // With a stall limit of zero or less, the write gives up as soon as the send buffer is full.
    const auto stall = std::chrono::milliseconds(sock->writeStallMs > 0 ? sock->writeStallMs : 0);
    auto deadline = Clock::now() + stall;
    int sent = 0;
    while (sent < len) {
        // send may take only part: of 10000 bytes it may accept 4000, and the next round offers
        // the remaining 6000 from buf + 4000.
        const ssize_t n = send(sock->fd, buf + sent, static_cast<size_t>(len - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            deadline = Clock::now() + stall;  // progress restarts the stall clock
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            sock->lastError = errno;
            return -1;
        }
        // The socket's send buffer is full: wait for room, but not for ever.
        short revents = 0;
        const int r = PollUntil(sock->fd, POLLOUT, deadline, &revents);
        if (r == 0) {
            sock->lastError = ETIMEDOUT;
            return -1;
        }
        if (r < 0) {
            sock->lastError = errno;
            return -1;
        }
        // POLLERR / POLLHUP: the next send reports the error.
    }
    return len;
}

void Socket_destroy(sSocket* sock)
{
    if (!sock) return;
    const int fd = sock->fd;
    sock->fd = -1;
    if (fd >= 0) {
        // Shutting down first ends a poll or recv another thread has in progress on the socket,
        // which close alone does not do. That thread must still be done with the record before it
        // is deleted below.
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    // Gives the peer a moment to see the close before a new connection.
    usleep(10 * 1000);
    delete sock;
}

char* Socket_getPeerAddress(sSocket* sock)
{
    if (!sock || sock->fd < 0) return nullptr;
    sockaddr_storage peer;
    socklen_t length = sizeof peer;
    if (getpeername(sock->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        sock->lastError = errno;
        return nullptr;
    }
    char host[INET6_ADDRSTRLEN];
    int port = 0;
    const char* format = nullptr;
    if (peer.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&peer);
        if (!inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host)) return nullptr;
        port = ntohs(v4->sin_port);
        format = "%s:%i";
    } else if (peer.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&peer);
        if (!inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host)) return nullptr;
        port = ntohs(v6->sin6_port);
        // The brackets keep the colons of the address apart from the one before the port.
        format = "[%s]:%i";
    } else {
        return nullptr;
    }
    // Exact for the longest case: "[::1]:65535" has 11 characters, and 3 + 9 = 12 leaves room for
    // the NUL.
    const size_t size = std::strlen(host) + 9;  // brackets, colon, 5 digits, NUL
    char* text = static_cast<char*>(std::malloc(size));
    if (text) std::snprintf(text, size, format, host, port);
    return text;
}

int Socket_lastError(const sSocket* sock)
{
    // A successful read or write does not reset the value, only a new connect does, so it is
    // meaningful just after a failure.
    return sock ? sock->lastError.load() : EBADF;
}
