#include "mirelsession.h"

#include <chrono>
#include <cstring>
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
    m_wakeFd = Wake_create();
}

CMirelSession::~CMirelSession()
{
    Stop();
    DropSocket();
    Wake_destroy(m_wakeFd);
}

MessagePlan CMirelSession::PlanThunk(const PacketHeader& header, void* self)
{
    return static_cast<CMirelSession*>(self)->PlanMessage(header);
}

void CMirelSession::OnBody(const uint8_t*, size_t, bool) {}
void CMirelSession::OnBodyAborted() {}
void CMirelSession::OnConnectionEnded() {}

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
    m_endCode.store(kEndNone);
    m_threadFinished = false;
    Wake_drain(m_wakeFd);
    return m_thread.Start(&CMirelSession::ReceiveThreadEntry, this, kThreadLingerMs, &m_threadFinished);
}

void CMirelSession::ReceiveThreadEntry(void* self)
{
    static_cast<CMirelSession*>(self)->ThreadBody();
}

bool CMirelSession::Stopping() const
{
    return m_stopRequested.load() || m_exitRequested.load();
}

void CMirelSession::Wake()
{
    Wake_signal(m_wakeFd);
}

bool CMirelSession::ClaimEnd(int code)
{
    int open = kEndNone;
    return m_endCode.compare_exchange_strong(open, code);
}

void CMirelSession::ReportEnd()
{
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        m_listening.store(false);
    }
    if (m_role.bodyEndsBeforeLoss)
        AbortTrailingBody();
    const int code = m_endCode.load();
    // A session being stopped has no owner left to tell; Disconnect tells
    // its owner itself.
    if (m_stopRequested.load() || code == kEndNone || code == kEndIdle || code == kEndByCaller)
        return;
    Report(code);
}

void CMirelSession::ThreadBody()
{
    t_receiveThreadOf = this;
    bool attempted = false;
    while (!attempted && !Stopping()) {
        if (m_address.load() == 0) {
            Wake_wait(m_wakeFd, kNoAddressPollMs);
            continue;
        }
        attempted = true;
        // Whoever ends the connection records why (the first to do so wins);
        // it is reported here, once, whatever ended it.
        int end = ConnectStep();
        if (end == 0)
            end = ReceiveLoop();
        if (end > 0)
            ClaimEnd(end);
        ReportEnd();
        ResetStream();
        OnConnectionEnded();
        DropSocket();
        m_address.store(0);
    }
    ClaimEnd(kEndIdle);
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

int CMirelSession::ReceiveLoop()
{
    sSocket* sock;
    {
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (Stopping())
            return kEndNone;
        m_listening.store(true);
        sock = m_socket;   // stays open until this thread closes it
    }
    std::vector<uint8_t> chunk(kReceiveChunk);
    int64_t drainDeadline = -1;
    int64_t lastByte = NowMs();

    for (;;) {
        if (m_stopRequested.load())
            return kEndNone;
        int timeout = -1;
        if (!m_listening.load()) {
            // Listening ended: at once, unless our shutdown message went out,
            // after which the server's last words are still taken in. Who
            // ended it has recorded why.
            if (!m_shutdownSent.load())
                return kEndNone;
            if (drainDeadline < 0)
                drainDeadline = NowMs() + kDrainAfterShutdownMs;
            const int64_t left = drainDeadline - NowMs();
            if (left <= 0)
                return kEndNone;
            timeout = static_cast<int>(left);
        }
        if (!m_decoder.atBoundary()) {
            // A message has started: a peer that stops sending in its middle
            // would otherwise be waited for without end.
            const int64_t left = lastByte + m_stallMs.load() - NowMs();
            if (left <= 0)
                return kCodeMessageStalled;
            if (timeout < 0 || left < timeout)
                timeout = static_cast<int>(left);
        }
        switch (Socket_waitReadable(sock, m_wakeFd, timeout)) {
        case kWaitReadable:
            break;
        case kWaitWoken:      // the flags at the top of the loop decide
        case kWaitTimedOut:   // so do the deadlines
            continue;
        case kWaitClosed:     // the socket was closed under the loop
            return kCodeBroken;
        default:
            return kCodeWaitFailed;
        }

        // A sender that ended the connection has recorded why; what the
        // end it made looks like to a read is not the reason.
        if (!m_listening.load() && !m_shutdownSent.load())
            return kEndNone;
        const int got = Socket_read(sock, chunk.data(), static_cast<int>(chunk.size()));
        if (got == kSocketWouldBlock)
            continue;
        if (got == kSocketClosed)
            return kCodeBroken;
        if (got < 0) {
            // Inside a message a failed read is a read error; between
            // messages it is a broken connection.
            return m_decoder.atBoundary() ? kCodeBroken : kCodeReadFailedBase + Socket_lastError(sock);
        }
        lastByte = NowMs();

        const int end = Consume(chunk.data(), static_cast<size_t>(got));
        if (end == kStreamStopped)
            return kEndNone;
        if (end != 0)
            return end;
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
            m_inMessage = true;
            OnMessage(m_decoder);
            m_inMessage = false;
            if (m_endAfterMessage) {
                m_endAfterMessage = false;
                return m_stopRequested.load() ? kStreamStopped : static_cast<int>(kCodeProtocolError);
            }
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

bool CMirelSession::ExpectTrailingBody(uint64_t n)
{
    if (m_thread.IsRunning() && !OnReceiveThread())
        return false;
    if (!m_inMessage)
        return false;
    m_decoder.expectBody(n);
    return true;
}

void CMirelSession::ResetStream()
{
    m_endAfterMessage = false;
    AbortTrailingBody();
}

void CMirelSession::AbortTrailingBody()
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
    m_socket->writeStallMs = m_stallMs.load();
    while (n > 0) {
        const int piece = n > 0x40000000 ? 0x40000000 : static_cast<int>(n);
        if (Socket_write(m_socket, data, piece) != piece)
            return false;
        data += piece;
        n -= static_cast<size_t>(piece);
    }
    return true;
}

void CMirelSession::EndConnectionLocked(int code)
{
    ClaimEnd(code);
    m_listening.store(false);
    if (m_socket)
        Socket_shutdown(m_socket);
    Wake();
}

bool CMirelSession::SendCommand(const char* data, int len)
{
    return Send(data, len) == SendOutcome::Sent;
}

CMirelSession::SendOutcome CMirelSession::SendQueued(const char* data, int len, void (*queued)(void*),
                                                     void* context)
{
    if (len < 1 || !data)
        return SendOutcome::NoData;
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_listening.load() || !m_socket || m_socket->fd < 0)
        return SendOutcome::NotListening;
    if (queued)
        queued(context);
    if (WriteLocked(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(len)))
        return SendOutcome::Sent;
    // Part of the message may be on its way: the server would read the
    // next message from its middle.
    EndConnectionLocked(kCodeWriteFailed);
    return SendOutcome::WriteFailed;
}

bool CMirelSession::SendShutdown(uint64_t param)
{
    PacketHeader header;
    header.magic = m_role.magic;
    header.groupCommand = kGroupCommandShutdown;
    header.param = param;
    uint8_t bytes[kPacketHeaderSize];
    header.encode(bytes);
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_listening.load())
        return false;
    if (!WriteLocked(bytes, sizeof bytes)) {
        EndConnectionLocked(kCodeWriteFailed);
        return false;
    }
    // Nothing may follow the shutdown message on the wire; the connection
    // ends as asked for, whatever the server does with its last words.
    ClaimEnd(kCodeDisconnected);
    m_shutdownSent.store(true);
    m_listening.store(false);
    Wake();
    return true;
}

bool CMirelSession::Disconnect(uint64_t param)
{
    const bool wasListening = m_listening.load();
    // The owner ends the connection: unless it had ended already, its end
    // is this one, reported here rather than by the receive thread.
    const bool ends = ClaimEnd(kEndByCaller);
    m_exitRequested.store(true);
    const bool sent = SendShutdown(param);
    Wake();
    if (sent && t_receiveThreadOf != this) {
        std::unique_lock<std::mutex> lock(m_doneMutex);
        m_doneCv.wait_for(lock, std::chrono::milliseconds(kDisconnectWaitMs), [this] { return m_loopDone.load(); });
    }
    if (ends)
        Report(kCodeDisconnected);
    return sent && wasListening;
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
    if (m_thread.IsRunning()) {
        // The receive thread is using the descriptor (also when this is a
        // callback on it): closing it under that thread would let the number
        // be reused under its poll, or free what its loop still holds. A
        // connected socket is shut down (the thread sees the end and closes
        // it); a pending connect is given up.
        std::lock_guard<std::mutex> lock(m_txMutex);
        if (m_listening.load() && m_socket && m_socket->fd >= 0) {
            // The loop then always sees the end of stream (3); a send in
            // between fails like one on a closed socket.
            Socket_shutdown(m_socket);
        } else {
            ClaimEnd(kCodeDisconnected);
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
    Platform_ignoreBrokenPipe();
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

UploadResult CMirelSession::StreamUpload(const uint8_t* head, size_t headLen, const UploadPart* parts,
                                         size_t count)
{
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_listening.load() || !m_socket)
        return UploadResult::NotListening;

    // Once the head is on its way the server reads the following bytes as
    // the upload's parts: any failure from here on must end the connection.
    m_uploadWriteError.store(0);
    auto endConnection = [this](UploadResult result) {
        const bool writeFailed = result == UploadResult::WriteFailed || result == UploadResult::HeadFailed;
        if (writeFailed)
            m_uploadWriteError.store(Socket_lastError(m_socket));
        // A file that gave fewer bytes than announced breaks the stream
        // as a cut connection does.
        EndConnectionLocked(writeFailed ? kCodeWriteFailed : kCodeBroken);
        return result;
    };
    if (!WriteLocked(head, headLen))
        return endConnection(UploadResult::HeadFailed);
    // Blocks of kUploadBlock bytes, several to one read and one write: the
    // byte stream is the same, the system calls are fewer.
    constexpr size_t kBlocksPerWrite = 16;
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < count; ++i) {
        const UploadPart& part = parts[i];
        if (!part.file) {
            if (part.size > 0 && (!part.data || !WriteLocked(part.data, static_cast<size_t>(part.size))))
                return endConnection(UploadResult::WriteFailed);
            continue;
        }
        if (buffer.empty())
            buffer.resize(kUploadBlock * kBlocksPerWrite);
        uint64_t left = part.size;
        while (left > 0) {
            const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
            const size_t got = std::fread(buffer.data(), 1, want, part.file);
            if (got != want)
                return endConnection(UploadResult::FileShort);
            if (!WriteLocked(buffer.data(), got))
                return endConnection(UploadResult::WriteFailed);
            left -= got;
        }
    }
    return UploadResult::Sent;
}

void CMirelSession::SetUploadResultText(UploadResult result, bool withWriteError)
{
    if (withWriteError && result == UploadResult::WriteFailed) {
        const std::string text = UploadWriteErrorText(m_uploadWriteError.load());
        SetLasMsgBytes(text.c_str(), text.size() + 1);
        return;
    }
    const UploadErrorText text = UploadErrorTextOf(result);
    SetLasMsgBytes(text.text, std::strlen(text.text) + (text.withNul ? 1 : 0));
}

}  // namespace mirel
