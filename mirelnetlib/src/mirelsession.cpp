#include "mirelsession.h"


#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace mirel {

namespace {

// One read takes at most this much from the socket.
constexpr size_t kReceiveChunk = 256 * 1024;
// After the shutdown message went out, replies that are already on their way
// are still handled for this long (or until the server closes).
constexpr int kDrainAfterShutdownMs = 200;
// Disconnect waits this long for the receive loop to end.
constexpr int kDisconnectWaitMs = 3000;
// Without a server address the thread looks again this often.
constexpr int kNoAddressPollMs = 500;

thread_local const CMirelSession* t_receiveThreadOf = nullptr;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CMirelSession::CMirelSession(const SessionRole& role)
    : m_role(role), m_decoder(role.magic, &CMirelSession::PlanThunk, this)
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CMirelSession::~CMirelSession()
{
    Stop();
    DropSocket();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

MessagePlan CMirelSession::PlanThunk(const PacketHeader& header, void* self)
{
    return static_cast<CMirelSession*>(self)->PlanMessage(header);
}

void CMirelSession::OnBody(const uint8_t*, size_t, bool) {}
void CMirelSession::OnBodyAborted() {}

bool CMirelSession::IniteIP(uint32_t ipv4, uint32_t timeoutMs)
{
    m_address.store(ipv4);
    m_timeoutMs = timeoutMs > kMaxConnectTimeoutMs ? kMaxConnectTimeoutMs : timeoutMs;
    return true;
}

bool CMirelSession::Run(void* owner)
{
    m_owner = owner;
    return StartTransmit();
}

bool CMirelSession::StartTransmit()
{
    if (t_receiveThreadOf == this)
        return false;   // a thread cannot replace itself
    // The previous attempt's thread is at most lingering: cut it short.
    if (!m_thread.Join(-1))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        m_listening.store(false);
    }
    m_exitRequested.store(false);
    m_stopRequested.store(false);
    m_shutdownSent.store(false);
    m_loopDone.store(false);
    m_threadFinished = false;
    if (m_wakeFd >= 0) {
        uint64_t drained;
        while (::read(m_wakeFd, &drained, sizeof drained) > 0) {
        }
    }
    return m_thread.Start(&CMirelSession::ThreadEntry, this, kThreadLingerMs, &m_threadFinished);
}

void CMirelSession::ThreadEntry(void* self)
{
    static_cast<CMirelSession*>(self)->ThreadBody();
}

bool CMirelSession::Stopping() const
{
    return m_stopRequested.load() || m_exitRequested.load();
}

void CMirelSession::Wake()
{
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t r = ::write(m_wakeFd, &one, sizeof one);
        (void)r;
    }
}

void CMirelSession::ThreadBody()
{
    t_receiveThreadOf = this;
    bool attempted = false;
    while (!attempted && !Stopping()) {
        if (m_address.load() == 0) {
            pollfd wake{m_wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, kNoAddressPollMs) > 0) {
                uint64_t drained;
                ssize_t n = ::read(m_wakeFd, &drained, sizeof drained);
                (void)n;
            }
            continue;
        }
        attempted = true;
        const int code = ConnectStep();
        if (code == 0)
            ReceiveLoop();
        else if (code > 0 && !Stopping())
            Report(code);
        DropSocket();
        m_address.store(0);
    }
    ResetStream();
    m_threadFinished = true;
    Report(kCodeThreadEnded);
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        m_loopDone.store(true);
    }
    m_doneCv.notify_all();
    t_receiveThreadOf = nullptr;
    if (m_whenThreadEnds) {
        const std::function<void()> done = std::move(m_whenThreadEnds);
        done();   // may free this session: nothing of it is used below
    }
}

bool CMirelSession::OnReceiveThread() const
{
    return t_receiveThreadOf == this;
}

void CMirelSession::WhenThreadEnds(std::function<void()> done)
{
    m_whenThreadEnds = std::move(done);
}

int CMirelSession::ConnectStep()
{
    m_decoder.reset();
    sSocket* sock = Socket_create();
    if (!sock)
        return kCodeNoSocketHandle;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        m_socket = sock;
    }
    // Only this thread touches the descriptor until the session listens.
    auto stopping = [](void* self) { return static_cast<CMirelSession*>(self)->Stopping(); };
    const int code = Socket_connectWake(sock, m_address.load(), m_role.port, m_timeoutMs, m_wakeFd, stopping, this);
    return code == kSocketConnectCancelled ? -1 : code;
}

void CMirelSession::ReceiveLoop()
{
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (Stopping())
            return;
        m_listening.store(true);
    }
    const int fd = m_socket->fd;   // stays open until this thread closes it
    std::vector<uint8_t> chunk(kReceiveChunk);
    int64_t drainDeadline = -1;

    for (;;) {
        if (m_stopRequested.load())
            return;
        int timeout = -1;
        if (!m_listening.load()) {
            // Listening ended: at once, unless our shutdown message went out,
            // after which the server's last words are still taken in.
            if (!m_shutdownSent.load())
                return;
            if (drainDeadline < 0)
                drainDeadline = NowMs() + kDrainAfterShutdownMs;
            const int64_t left = drainDeadline - NowMs();
            if (left <= 0)
                return;
            timeout = static_cast<int>(left);
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Report(kCodeWaitFailed);
            return;
        }
        if (fds[1].revents & POLLIN) {
            // Woken: the flags at the top of the loop decide first.
            uint64_t drained;
            ssize_t n = ::read(m_wakeFd, &drained, sizeof drained);
            (void)n;
            continue;
        }
        if (fds[0].revents & POLLNVAL) {
            // The socket was closed under the loop (CloseClnSocket).
            if (!Stopping())
                Report(kCodeBroken);
            return;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;

        const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (got == 0) {
            if (!m_exitRequested.load() && !m_stopRequested.load())
                Report(kCodeBroken);
            return;
        }
        if (got < 0) {
            const int err = errno;
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
                continue;
            if (Stopping())
                return;
            // Inside a message a failed read is a read error; between
            // messages it is a broken connection.
            Report(m_decoder.atBoundary() ? kCodeBroken : kCodeReadFailedBase + err);
            return;
        }

        const int end = Consume(chunk.data(), static_cast<size_t>(got));
        if (end == kStreamStopped)
            return;
        if (end != 0) {
            Report(end);
            return;
        }
    }
}

int CMirelSession::Consume(const uint8_t* data, size_t n)
{
    while (n > 0) {
        const size_t used = m_decoder.feed(data, n);
        data += used;
        n -= used;
        switch (m_decoder.event()) {
        case MessageDecoder::Event::Message:
            OnMessage(m_decoder);
            break;
        case MessageDecoder::Event::Body:
            OnBody(m_decoder.bodyData(), m_decoder.bodySize(), m_decoder.bodyLeft() == 0);
            break;
        case MessageDecoder::Event::Error:
            return m_stopRequested.load() ? kStreamStopped : m_decoder.errorCode();
        case MessageDecoder::Event::NeedMore:
            break;
        }
        if (m_stopRequested.load())
            return kStreamStopped;
    }
    return 0;
}

void CMirelSession::ResetStream()
{
    if (m_decoder.bodyLeft() > 0)
        OnBodyAborted();
    m_decoder.reset();
}

void CMirelSession::DropSocket()
{
    sSocket* sock;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        m_listening.store(false);
        sock = m_socket;
        m_socket = nullptr;
    }
    Socket_destroy(sock);
}

bool CMirelSession::WriteLocked(const uint8_t* data, size_t n)
{
    if (!m_socket || m_socket->fd < 0)
        return false;
    while (n > 0) {
        const int piece = n > 0x40000000 ? 0x40000000 : static_cast<int>(n);
        if (Socket_write(m_socket, data, piece) != piece)
            return false;
        data += piece;
        n -= static_cast<size_t>(piece);
    }
    return true;
}

bool CMirelSession::SendCommand(const char* data, int len)
{
    if (len < 1 || !data)
        return false;
    bool written;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (!m_listening.load())
            return false;
        written = WriteLocked(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(len));
    }
    if (!written)
        Report(kCodeWriteFailed);
    return written;
}

bool CMirelSession::SendShutdown()
{
    PacketHeader header;
    header.magic = m_role.magic;
    header.groupCommand = kGroupCommandShutdown;
    uint8_t bytes[kPacketHeaderSize];
    header.encode(bytes);
    bool written;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (!m_listening.load())
            return false;
        written = WriteLocked(bytes, sizeof bytes);
        if (written) {
            // Nothing may follow the shutdown message on the wire.
            m_shutdownSent.store(true);
            m_listening.store(false);
        }
    }
    if (!written)
        Report(kCodeWriteFailed);
    return written;
}

bool CMirelSession::Disconnect()
{
    const bool wasListening = m_listening.load();
    m_exitRequested.store(true);
    const bool sent = SendShutdown();
    Wake();
    if (!sent) {
        Report(kCodeDisconnected);
        return false;
    }
    if (t_receiveThreadOf != this) {
        std::unique_lock<std::mutex> lock(m_doneMutex);
        m_doneCv.wait_for(lock, std::chrono::milliseconds(kDisconnectWaitMs), [this] { return m_loopDone.load(); });
    }
    if (wasListening)
        Report(kCodeDisconnected);
    return wasListening;
}

void CMirelSession::Stop()
{
    m_stopRequested.store(true);
    Wake();
    if (t_receiveThreadOf != this)
        m_thread.Join(-1);
}

bool CMirelSession::CloseClnSocket()
{
    if (!OnReceiveThread() && m_thread.IsRunning()) {
        // The receive thread is using the descriptor: closing it under that
        // thread would let the number be reused under its poll. A connected
        // socket is shut down (the thread sees the end and closes it); a
        // pending connect is given up.
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (m_listening.load() && m_socket && m_socket->fd >= 0) {
            // The loop then always sees the end of stream (3); a send in
            // between fails like one on a closed socket.
            ::shutdown(m_socket->fd, SHUT_RDWR);
        } else {
            m_exitRequested.store(true);
            Wake();
        }
        return true;
    }
    DropSocket();
    return true;
}

bool CMirelSession::IniteWSA(char* flag)
{
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (flag)
        *flag = 0;
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

bool CMirelSession::SetLasMsg(const std::string& text)
{
    SetLasMsgBytes(text.data(), text.size());
    return true;
}

void CMirelSession::SetLasMsgBytes(const void* data, size_t n)
{
    std::lock_guard<std::mutex> lock(m_lastMsgMutex);
    m_lastMsg.remove(0, m_lastMsg.size());
    m_lastMsg.push(data, static_cast<uint32_t>(n));
}

bool CMirelSession::GetLasMsg(std::string& out)
{
    std::lock_guard<std::mutex> lock(m_lastMsgMutex);
    out.append(reinterpret_cast<const char*>(m_lastMsg.data()), m_lastMsg.size());
    return true;
}

UploadResult CMirelSession::StreamUpload(const uint8_t* head, size_t headLen, std::FILE* file, uint64_t fileSize)
{
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_listening.load() || !m_socket)
        return UploadResult::NotListening;

    // Once the head is on its way the server reads the following bytes as
    // file content: any failure from here on must end the connection.
    auto endConnection = [this] {
        m_listening.store(false);
        if (m_socket && m_socket->fd >= 0)
            ::shutdown(m_socket->fd, SHUT_RDWR);
        Wake();
    };
    if (!WriteLocked(head, headLen)) {
        endConnection();
        return UploadResult::HeadFailed;
    }
    // Blocks of kUploadBlock bytes, several to one read and one write: the
    // byte stream is the same, the system calls are fewer.
    constexpr size_t kBlocksPerWrite = 16;
    std::vector<uint8_t> buffer(kUploadBlock * kBlocksPerWrite);
    uint64_t left = fileSize;
    while (left > 0) {
        const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        const size_t got = std::fread(buffer.data(), 1, want, file);
        if (got != want) {
            endConnection();
            return UploadResult::FileShort;
        }
        if (!WriteLocked(buffer.data(), got)) {
            endConnection();
            return UploadResult::WriteFailed;
        }
        left -= got;
    }
    return UploadResult::Sent;
}

}  // namespace mirel
