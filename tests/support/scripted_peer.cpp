#include "scripted_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace mirel_test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(Millis time)
{
    return time.count() < 0 ? Clock::time_point::max() : Clock::now() + time;
}

int PollTimeout(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max()) return -1;
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, (flags < 0 ? 0 : flags) | O_NONBLOCK);
}

bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in& out, std::string& error)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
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
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0) {
        error = "bind/listen " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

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

ScriptedPeer& ScriptedPeer::Send(Bytes bytes)
{
    m_script.push_back({Step::Kind::Send, std::move(bytes), 0, Millis(0)});
    return *this;
}

ScriptedPeer& ScriptedPeer::SendChunked(Bytes bytes, size_t chunkSize, Millis pause)
{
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

ScriptedPeer& ScriptedPeer::AcceptNext(Millis timeout)
{
    m_script.push_back({Step::Kind::AcceptNext, {}, 0, timeout});
    return *this;
}

bool ScriptedPeer::Start()
{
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
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Fail(std::string("pipe: ") + std::strerror(errno));
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_worker = std::thread([this] { Run(); });
    return true;
}

void ScriptedPeer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    if (m_wake[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = write(m_wake[1], &byte, 1);
        (void)ignored;
    }
    if (m_worker.joinable()) m_worker.join();
    CloseConnection();
    for (int* fd : {&m_listenFd, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

bool ScriptedPeer::WaitConnected(Millis deadline, size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_connections >= count; });
}

bool ScriptedPeer::WaitFinished(Millis deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_finished; });
}

bool ScriptedPeer::WaitReceived(size_t n, Millis deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_received.size() >= n; });
}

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

void ScriptedPeer::CloseConnection()
{
    if (m_connFd < 0) return;
    shutdown(m_connFd, SHUT_RDWR);
    close(m_connFd);
    m_connFd = -1;
}

void ScriptedPeer::Run()
{
    bool ok = Accept(kForever);
    for (size_t i = 0; ok && i < m_script.size(); ++i) ok = RunStep(m_script[i]);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_succeeded = ok;
        m_changed.notify_all();
    }
    // Hold the connection, silent, until Stop().
    WaitFor(-1, 0, Clock::time_point::max());
}

bool ScriptedPeer::WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p[2] = {{m_wake[0], POLLIN, 0}, {fd, events, 0}};
        const int r = poll(p, fd >= 0 ? 2 : 1, PollTimeout(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            Fail(std::string("poll: ") + std::strerror(errno));
            return false;
        }
        if (p[0].revents) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_finished && m_error.empty()) m_error = "stopped";
            return false;
        }
        if (r == 0) return false;
        return true;
    }
}

bool ScriptedPeer::Sleep(Millis time)
{
    // Returns true when the time passed, false when Stop() came first.
    const auto deadline = DeadlineAfter(time);
    WaitFor(-1, 0, deadline);
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_stopping;
}

bool ScriptedPeer::Accept(Millis timeout)
{
    CloseConnection();
    const auto deadline = DeadlineAfter(timeout);
    for (;;) {
        if (!WaitFor(m_listenFd, POLLIN, deadline)) {
            Fail("no client connected");
            return false;
        }
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
            Fail(std::string("accept: ") + std::strerror(errno));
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
    const size_t piece = chunk == 0 ? bytes.size() : chunk;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const size_t end = std::min(bytes.size(), sent + piece);
        while (sent < end) {
            const ssize_t n = send(m_connFd, bytes.data() + sent, end - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitFor(m_connFd, POLLOUT, DeadlineAfter(kDefaultStepTimeout))) {
                    Fail("send: the client reads nothing");
                    return false;
                }
                continue;
            }
            Fail(std::string("send: ") + std::strerror(errno));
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
        const ssize_t r = recv(m_connFd, buffer, std::min(sizeof buffer, n - got), 0);
        if (r > 0) {
            Record(buffer, static_cast<size_t>(r));
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) {
            Fail("read: the client closed after " + std::to_string(got) + " of " + std::to_string(n) + " bytes");
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail(std::string("read: ") + std::strerror(errno));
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
        const ssize_t r = recv(m_connFd, buffer, sizeof buffer, 0);
        if (r > 0) {
            Record(buffer, static_cast<size_t>(r));
            continue;
        }
        if (r == 0) return true;
        if (errno == EINTR) continue;
        if (errno == ECONNRESET) return true;  // closed with data unread: still closed
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail(std::string("read: ") + std::strerror(errno));
            return false;
        }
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
    for (int fd : m_fillers) close(fd);
    if (m_listenFd >= 0) close(m_listenFd);
}

bool FullBacklogListener::Start()
{
    m_listenFd = Listen(m_address, m_port, 0, 0, m_error);
    if (m_listenFd < 0) return false;
    sockaddr_in addr;
    MakeAddress(m_address, m_port, addr, m_error);
    // The kernel queues a few connections beyond the backlog; fill them all.
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            m_error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            m_fillers.push_back(fd);
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = poll(&p, 1, 200);
        } while (r < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        if (r == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            m_fillers.push_back(fd);
            continue;
        }
        close(fd);
        if (r == 0) return true;  // this one hung: the queue is full
        m_error = "filler connect failed: " + std::string(std::strerror(error ? error : errno));
        return false;
    }
    m_error = "the accept queue never filled";
    return false;
}

}  // namespace mirel_test
