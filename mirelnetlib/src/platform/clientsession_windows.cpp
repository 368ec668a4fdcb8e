// Windows platform part of the session layer: critical section, Win32
// semaphore, C runtime threads, Winsock 2 sockets with select().
//
// Socket handles are kept in the int fields the portable code sees. Windows
// gives out kernel handles whose upper 32 bits carry nothing (they are shared
// with 32-bit processes that way), so a handle survives the trip through an
// int and back by sign extension; INVALID_SOCKET becomes -1.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>
#include <process.h>

#include "clientsession.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// MIRELMutex

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(MIRELMutex::Storage), "MIRELMutex storage too small");
static_assert(alignof(CRITICAL_SECTION) <= alignof(MIRELMutex::Storage), "MIRELMutex storage misaligned");

namespace {

CRITICAL_SECTION* Section(MIRELMutex::Storage& storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(&storage);
}

}  // namespace

MIRELMutex::MIRELMutex()
{
    InitializeCriticalSection(Section(m_mutex));
}

MIRELMutex::~MIRELMutex()
{
    DeleteCriticalSection(Section(m_mutex));
}

void MIRELMutex::Lock()
{
    EnterCriticalSection(Section(m_mutex));
}

void MIRELMutex::Unlock()
{
    LeaveCriticalSection(Section(m_mutex));
}

// ---------------------------------------------------------------------------
// MIRELSem

MIRELSem::~MIRELSem()
{
    destroy();
}

bool MIRELSem::create(int initial)
{
    destroy();
    if (initial < 0) return false;
    // As the POSIX semaphore of the Linux build, the count has no small cap.
    HANDLE sem = CreateSemaphoreA(nullptr, initial, LONG_MAX, nullptr);
    if (!sem) return false;
    m_sem = sem;
    return true;
}

void MIRELSem::wait()
{
    if (m_sem) WaitForSingleObject(static_cast<HANDLE>(m_sem), INFINITE);
}

bool MIRELSem::wait(int timeoutMs)
{
    if (!m_sem) return false;
    const DWORD ms = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0;
    return WaitForSingleObject(static_cast<HANDLE>(m_sem), ms) == WAIT_OBJECT_0;
}

void MIRELSem::post()
{
    if (m_sem) ReleaseSemaphore(static_cast<HANDLE>(m_sem), 1, nullptr);
}

void MIRELSem::destroy()
{
    if (!m_sem) return;
    CloseHandle(static_cast<HANDLE>(m_sem));
    m_sem = nullptr;
}

// ---------------------------------------------------------------------------
// MIRELThread, platform part. The portable part waits until the thread has
// left its function and its linger before it joins, so the waits here end
// promptly.

namespace {

unsigned __stdcall ThreadEntry(void* record)
{
    MIRELThread::Run(record);
    return 0;
}

}  // namespace

bool MIRELThread::StartPlatform(void* record)
{
    const uintptr_t handle = _beginthreadex(nullptr, 0, ThreadEntry, record, 0, nullptr);
    if (handle == 0) return false;
    m_thread = reinterpret_cast<void*>(handle);
    return true;
}

void MIRELThread::JoinPlatform()
{
    WaitForSingleObject(static_cast<HANDLE>(m_thread), INFINITE);
    CloseHandle(static_cast<HANDLE>(m_thread));
    m_thread = nullptr;
}

void MIRELThread::DetachPlatform()
{
    // The thread runs on and ends by itself; only our handle goes.
    CloseHandle(static_cast<HANDLE>(m_thread));
    m_thread = nullptr;
}

bool MIRELThread::IsCurrentThread() const
{
    return m_joinable && m_thread && GetThreadId(static_cast<HANDLE>(m_thread)) == GetCurrentThreadId();
}

// ---------------------------------------------------------------------------
// Sockets

namespace {

using Clock = std::chrono::steady_clock;

// The socket buffers are made this many times the system's default.
constexpr int kBufferFactor = 64;
// A blocking call on the socket never waits longer than this: the one
// stall limit, one second on this system.
constexpr DWORD kSocketCallTimeoutMs = kSocketStallMs;
static_assert(kSocketCallTimeoutMs == 1000, "the Windows program's socket time-outs");
// Keep-alive of the connection once it stands: a dead server shows within
// about a second of silence.
constexpr ULONG kKeepAliveTimeMs = 500;
constexpr ULONG kKeepAliveIntervalMs = 200;
// While connecting, keep-alive is looser; its failure is only printed.
constexpr ULONG kConnectKeepAliveTimeMs = 5000;
constexpr ULONG kConnectKeepAliveIntervalMs = 2000;

SOCKET Handle(int fd)
{
    return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<intptr_t>(fd));
}

int FdOf(SOCKET s)
{
    return s == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<intptr_t>(s));
}

int MsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

timeval Timeval(int ms)
{
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

void CloseDescriptor(sSocket* sock)
{
    if (sock->fd >= 0) {
        closesocket(Handle(sock->fd));
        sock->fd = -1;
    }
}

int Fail(sSocket* sock, int error, int code)
{
    sock->lastError = error;
    CloseDescriptor(sock);
    return code;
}

int FailLast(sSocket* sock, int code)
{
    return Fail(sock, WSAGetLastError(), code);
}

// Winsock is started once per handle record and cleaned up once when the
// record is destroyed, so starts and cleanups always pair up: an extra
// cleanup could unload Winsock under another session.
bool StartWinsock(sSocket* sock)
{
    if (sock->winsockStarted) return true;
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(2, 0), &data);
    if (error != 0) {
        sock->lastError = error;
        return false;
    }
    sock->winsockStarted = true;
    return true;
}

bool SetKeepAlive(SOCKET s, ULONG timeMs, ULONG intervalMs)
{
    tcp_keepalive values;
    values.onoff = 1;
    values.keepalivetime = timeMs;
    values.keepaliveinterval = intervalMs;
    DWORD returned = 0;
    return WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
}

bool SetNonBlocking(SOCKET s, bool on)
{
    u_long mode = on ? 1 : 0;
    return ioctlsocket(s, FIONBIO, &mode) == 0;
}

void DrainWake(SOCKET wake)
{
    char drained[64];
    while (recv(wake, drained, sizeof drained, 0) > 0) {
    }
}

// The socket options before the connect, in the order the program has
// always set them.
int PrepareSocket(sSocket* sock, SOCKET s)
{
    const BOOL on = TRUE;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return FailLast(sock, kSocketReuseAddrRefused);
    if (!SetNonBlocking(s, true)) return FailLast(sock, mirel::kNonBlockingRefused);

    int size = 0;
    int length = sizeof size;
    if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) != 0)
        return FailLast(sock, mirel::kReceiveBufferUnreadable);
    const int larger = size > 0 && size <= INT_MAX / kBufferFactor ? size * kBufferFactor : size;
    if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&larger), sizeof larger) != 0)
        return FailLast(sock, mirel::kSendBufferRefused);
    if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&larger), sizeof larger) != 0)
        return FailLast(sock, mirel::kReceiveBufferRefused);
    length = sizeof size;
    if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) != 0)
        return FailLast(sock, mirel::kReceiveBufferUnreadableAgain);

    const DWORD timeout = kSocketCallTimeoutMs;
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0)
        return FailLast(sock, mirel::kReceiveTimeoutRefused);
    if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0)
        return FailLast(sock, mirel::kSendTimeoutRefused);

    if (!SetKeepAlive(s, kConnectKeepAliveTimeMs, kConnectKeepAliveIntervalMs))
        std::printf("WSAIotcl(SIO_KEEPALIVE_VALS) failed; %d\n", WSAGetLastError());
    return 0;
}

// The one connect of the layer: the socket with its options, the connect,
// and the wait for its outcome (or for the owner's wake). The socket stays
// non-blocking, as in the Linux build: the sessions wait for data through
// select and a wake, and writes wait for room with a bound of their own.
int ConnectIPv4(sSocket* sock, const sockaddr_in& address, uint32_t timeoutMs, int wakeFd,
                bool (*cancelled)(void*), void* context)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto stop = [&] { return cancelled && cancelled(context); };
    if (stop()) return kSocketConnectCancelled;

    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return FailLast(sock, kSocketNotCreated);
    // Not inherited by programs the process starts.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    sock->fd = FdOf(s);

    if (const int code = PrepareSocket(sock, s)) return code;

    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) return Fail(sock, error, kSocketConnectRefused);
        const SOCKET wake = Handle(wakeFd);
        for (;;) {
            // A refused connect shows in the except set at once; waiting for
            // writability alone would sit out the whole time-out.
            fd_set writable, failed, woken;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_ZERO(&woken);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            if (wake != INVALID_SOCKET) FD_SET(wake, &woken);
            timeval tv = Timeval(MsUntil(deadline));
            const int r = select(0, wake != INVALID_SOCKET ? &woken : nullptr, &writable, &failed, &tv);
            if (r == 0) return Fail(sock, WSAETIMEDOUT, kCodeConnectTimeout);
            if (r == SOCKET_ERROR) return FailLast(sock, mirel::kConnectWaitFailed);
            if (wake != INVALID_SOCKET && FD_ISSET(wake, &woken)) {
                DrainWake(wake);
                if (stop()) return Fail(sock, WSAECONNABORTED, kSocketConnectCancelled);
                continue;
            }
            if (FD_ISSET(s, &failed) || FD_ISSET(s, &writable)) break;
        }
        int outcome = 0;
        int length = sizeof outcome;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &length) != 0)
            outcome = WSAGetLastError();
        if (outcome != 0) return Fail(sock, outcome, kSocketConnectRefused);
    }

    if (!SetKeepAlive(s, kKeepAliveTimeMs, kKeepAliveIntervalMs))
        return FailLast(sock, mirel::kKeepAliveValuesRefused);
    const BOOL on = TRUE;
    if (setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return FailLast(sock, mirel::kKeepAliveRefused);
    return 0;
}

sockaddr_in IPv4Address(uint32_t ipv4, int port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = ipv4;
    return address;
}

}  // namespace

sSocket* Socket_create()
{
    return new (std::nothrow) sSocket;
}

int Socket_connect(sSocket* sock, const char* hostName, uint32_t ipv4, int port, uint32_t timeoutMs)
{
    if (!sock) return kSocketNotCreated;
    CloseDescriptor(sock);
    sock->lastError = 0;
    if (!StartWinsock(sock)) return mirel::kWinsockStartFailed;

    sockaddr_in address = IPv4Address(ipv4, port);
    if (hostName) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int error = getaddrinfo(hostName, nullptr, &hints, &found);
        if (error != 0 || !found) {
            if (found) freeaddrinfo(found);
            sock->lastError = error != 0 ? error : WSAHOST_NOT_FOUND;
            return kSocketHostNotFound;
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    return ConnectIPv4(sock, address, timeoutMs, -1, nullptr, nullptr);
}

int Socket_connectWake(sSocket* sock, uint32_t ipv4, int port, uint32_t timeoutMs, int wakeFd,
                       bool (*cancelled)(void*), void* context)
{
    if (!sock) return kSocketNotCreated;
    CloseDescriptor(sock);
    sock->lastError = 0;
    if (!StartWinsock(sock)) return mirel::kWinsockStartFailed;
    return ConnectIPv4(sock, IPv4Address(ipv4, port), timeoutMs, wakeFd, cancelled, context);
}

int Socket_check(sSocket* sock)
{
    if (!sock || sock->fd < 0) return kSocketCheckFailed;
    const SOCKET s = Handle(sock->fd);
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(s, &readable);
    FD_SET(s, &failed);
    timeval tv{0, 100};
    const int r = select(0, &readable, nullptr, &failed, &tv);
    if (r == SOCKET_ERROR) {
        sock->lastError = WSAGetLastError();
        return kSocketCheckFailed;
    }
    if (r == 0) return kSocketNothingYet;
    // Data, end of stream or a pending error: the next read tells which.
    return kSocketReadable;
}

int Socket_read(sSocket* sock, uint8_t* buf, int len)
{
    if (!sock) return kSocketError;
    if (sock->fd < 0) {
        sock->lastError = WSAENOTSOCK;
        return kSocketError;
    }
    if (len <= 0) return kSocketWouldBlock;
    const int n = recv(Handle(sock->fd), reinterpret_cast<char*>(buf), len, 0);
    if (n > 0) return n;
    if (n == 0) return kSocketClosed;
    const int error = WSAGetLastError();
    // 10035: nothing has arrived yet on the non-blocking socket.
    if (error == WSAEWOULDBLOCK) return kSocketWouldBlock;
    // A connection the peer has shut down for good also reads as its end.
    if (error == WSAESHUTDOWN) return kSocketClosed;
    sock->lastError = error;
    return kSocketError;
}

int Socket_write(sSocket* sock, const uint8_t* buf, int len)
{
    if (!sock) return -1;
    if (sock->fd < 0) {
        sock->lastError = WSAENOTSOCK;
        return -1;
    }
    if (len < 1) return len;

    const SOCKET s = Handle(sock->fd);
    const auto stall = std::chrono::milliseconds(sock->writeStallMs > 0 ? sock->writeStallMs : 0);
    auto deadline = Clock::now() + stall;
    int sent = 0;
    while (sent < len) {
        const int n = send(s, reinterpret_cast<const char*>(buf) + sent, len - sent, 0);
        if (n > 0) {
            sent += n;
            deadline = Clock::now() + stall;  // progress restarts the stall clock
            continue;
        }
        const int error = n == 0 ? WSAEWOULDBLOCK : WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            sock->lastError = error;
            return -1;
        }
        // The socket's send buffer is full: wait for room, but not for ever.
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv = Timeval(MsUntil(deadline));
        const int r = select(0, nullptr, &writable, &failed, &tv);
        if (r == 0) {
            sock->lastError = WSAETIMEDOUT;
            return -1;
        }
        if (r == SOCKET_ERROR) {
            sock->lastError = WSAGetLastError();
            return -1;
        }
        // Writable or failed: the next send tells which.
    }
    return len;
}

void Socket_destroy(sSocket* sock)
{
    if (!sock) return;
    const int fd = sock->fd;
    sock->fd = -1;
    if (fd >= 0) {
        shutdown(Handle(fd), SD_BOTH);
        closesocket(Handle(fd));
    }
    if (sock->winsockStarted) WSACleanup();
    delete sock;
}

char* Socket_getPeerAddress(sSocket* sock)
{
    if (!sock || sock->fd < 0) return nullptr;
    sockaddr_storage peer;
    int length = sizeof peer;
    if (getpeername(Handle(sock->fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        sock->lastError = WSAGetLastError();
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
        format = "[%s]:%i";
    } else {
        return nullptr;
    }
    const size_t size = std::strlen(host) + 9;  // brackets, colon, 5 digits, NUL
    char* text = static_cast<char*>(std::malloc(size));
    if (text) std::snprintf(text, size, format, host, port);
    return text;
}

int Socket_lastError(const sSocket* sock)
{
    return sock ? sock->lastError.load() : WSAENOTSOCK;
}
