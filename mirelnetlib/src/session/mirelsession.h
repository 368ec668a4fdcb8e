// The transport that the admin, editor and console sessions share: one TCP
// connection per Run, a receive thread that only moves bytes from the socket
// into a MessageDecoder and hands each decoded unit to the role's dispatch,
// the whole-message send path, streamed file uploads and the thread
// handshake. A role differs only in its parameters (port, magic, name) and in
// the hooks it overrides (message plan, dispatch, trailing bodies, reports).
//
// Threads: Run, the sends and Disconnect are called from the owner's threads
// (also from inside a callback on the receive thread); the hooks and every
// report except Disconnect's 1 run on the receive thread. A connection ends
// in one place: whoever ends it (a failed or stalled write, an upload, the
// decoder, the peer, a stall, the shutdown message) records why, the first
// record wins, and the receive thread reports it once as its loop ends,
// before the thread's end (-1). No lock is held while a hook or a report
// runs. The receive thread waits on the socket and on a
// wake handle, so it costs nothing while idle and ends promptly when asked:
// stop flag, wake, join.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "clientsession.h"
#include "connectioncodes.h"
#include "mirelplatform.h"
#include "mirelbuffer.h"
#include "mirelframing.h"
#include "types.h"
#include "upload.h"

namespace mirel {

struct SessionRole {
    const char* name;     // for log lines
    uint16_t port;
    uint16_t magic;
    // A trailing body cut off by the loss of the connection is given up
    // (OnBodyAborted) before the loss is reported, so that its owner answers
    // for it first; otherwise after the report, as the thread ends.
    bool bodyEndsBeforeLoss = false;
};

// Longest a single connect may wait, whatever the caller asks for.
constexpr uint32_t kMaxConnectTimeoutMs = 15000;
// How long a finished receive thread stays before it ends (cut short by Run,
// Disconnect and destruction).
constexpr int kThreadLingerMs = 2000;
// Block size of streamed uploads.
constexpr uint32_t kUploadBlock = 65535;
// A started message that receives no byte for this long ends the connection
// (kCodeMessageStalled), and a write that the server takes no byte of for as
// long fails; settable per session. The socket layer's one stall limit.
constexpr int kMessageStallMs = kSocketStallMs;

class CMirelSession {
public:
    explicit CMirelSession(const SessionRole& role);
    virtual ~CMirelSession();
    CMirelSession(const CMirelSession&) = delete;
    CMirelSession& operator=(const CMirelSession&) = delete;

    // Stores the server address (IPv4, network byte order) and the connect
    // time-out, capped at kMaxConnectTimeoutMs. Always true.
    bool IniteIP(uint32_t ipv4, uint32_t timeoutMs);
    // Starts one connection attempt on a new receive thread; a previous
    // thread is stopped and joined first. True when the thread runs.
    bool Run(void* owner);
    bool StartTransmit();

    // Writes len bytes whole; false when len < 1, data is null or the session
    // is not listening. A failed or partial write leaves the stream out of
    // step, so it ends the connection with 8001 (reported as every end is,
    // once, by the receive thread).
    bool SendCommand(const char* data, int len);
    enum class SendOutcome { Sent, NoData, NotListening, WriteFailed };
    // SendCommand, telling why it failed.
    SendOutcome Send(const char* data, int len) { return SendQueued(data, len, nullptr, nullptr); }
    // Send, with queued(context) run under the transmit lock once the
    // message is sure to be written: what it records (the owner of the
    // reply) stands in the order of the messages on the wire.
    SendOutcome SendQueued(const char* data, int len, void (*queued)(void*), void* context);
    // The bare shutdown header (param in its param field); false when not
    // listening. The connection then ends as asked for (1); a failed write
    // ends it as above.
    bool SendShutdown(uint64_t param = 0);
    // Ends the session: sends the shutdown message when listening, stops the
    // receive loop and, unless called on the receive thread, waits for it.
    // Reports 1 when it is what ends the connection (a pending connect, or a
    // connection still up); a connection that had ended already keeps the
    // one report of its own end. Returns whether the session was listening.
    bool Disconnect(uint64_t param = 0);
    bool Exite() { return Disconnect(); }
    // Stops and joins the receive thread (connect and linger cut short).
    // From the receive thread itself it only asks the loop to stop.
    void Stop();

    bool CloseClnSocket();
    bool IniteWSA(char* flag);

    bool SetLasMsg(const std::string& text);
    bool GetLasMsg(std::string& out);
    void SetLasMsgBytes(const void* data, size_t n);

    bool IsListening() const { return m_listening.load(std::memory_order_acquire); }
    void* Owner() const { return m_owner; }
    uint32_t ConnectTimeoutMs() const { return m_timeoutMs; }
    // How long a started message, or a write, may go without a byte (ms, at
    // least 1); from the next read or write on.
    void SetMessageStallMs(int ms) { m_stallMs.store(ms < 1 ? 1 : ms); }

    // Streams an upload under the transmit mutex, so no other message can
    // come between its parts: head (a whole request), then each part in
    // order (bytes, or exactly part.size bytes of its file in blocks of at
    // most kUploadBlock). A failure after the head was started leaves the
    // stream out of step, so the connection is ended (8001 for a failed
    // write, 3 for a file that gave fewer bytes). Returns Sent,
    // NotListening, HeadFailed, FileShort or WriteFailed.
    UploadResult StreamUpload(const uint8_t* head, size_t headLen, const UploadPart* parts, size_t count);
    UploadResult StreamUpload(const uint8_t* head, size_t headLen, std::FILE* file, uint64_t fileSize)
    {
        UploadPart part;
        part.file = file;
        part.size = fileSize;
        return StreamUpload(head, headLen, &part, 1);
    }
    // The file after a request (upload.cpp): request is a whole message
    // (header and payload, length bytes), copied, so the caller's stays as
    // it was; the file's size is added to the copy's length and both are
    // streamed as StreamUpload does. Checks, each with its text: a request,
    // a length of at least 1 that holds the extension field, a path for a
    // named file, listening, the file's name (the one extension check, or
    // the path's ending), the file's opening, a size that fits. Leaves the
    // outcome's text in the last-message buffer (empty on success). A
    // failure after the request started ended the connection, which is
    // reported as every end is: 8001 for a failed write, 3 for a file that
    // gave fewer bytes.
    bool SendFileAfterRequest(const char* request, int length, const FileAfterRequest& file);
    // Leaves the text of an upload's result in the last-message buffer.
    // withWriteError: a failed write of the file names the system's error
    // code in its text, as the Windows program's zip import always has.
    void SetUploadResultText(UploadResult result, bool withWriteError = false);

    // Runs received bytes through the decoder and the role's dispatch: what
    // the receive thread does with every read, callable without a socket
    // (tests, fuzzing). Returns 0 while the stream goes on, else the code
    // that ends it (kStreamStopped when the session is being stopped).
    int Consume(const uint8_t* data, size_t n);
    // Forgets a partial message (and ends a pending trailing body), as at
    // the end of a connection.
    void ResetStream();
    static constexpr int kStreamStopped = -1000;

    // True on this session's receive thread (inside a callback).
    bool OnReceiveThread() const;
    // From inside a callback: runs `done` on the receive thread once its
    // loop has ended and its last report was made; nothing of the session
    // is touched afterwards, so `done` may free the session's owner.
    void WhenThreadEnds(std::function<void()> done);

    // From the handler of a message, on the receive thread: the next n bytes
    // of the stream are a body of that message outside its length, handed to
    // OnBody. False (and nothing changes) anywhere else.
    bool ExpectTrailingBody(uint64_t n);

protected:
    // The role's hooks, called on the receive thread.
    virtual MessagePlan PlanMessage(const PacketHeader& header) = 0;
    // A whole message; may call decoder.expectBody().
    virtual void OnMessage(MessageDecoder& decoder) = 0;
    // A piece of the trailing body requested with expectBody(); last is true
    // for the final piece.
    virtual void OnBody(const uint8_t* data, size_t n, bool last);
    // The connection ended while a trailing body was still expected.
    virtual void OnBodyAborted();
    // A connection event (codes above; positive socket codes too).
    virtual void Report(int code) = 0;

    bool StopRequested() const { return m_stopRequested.load(); }
    // From OnMessage: the connection ends once this message is handled, as a
    // protocol error (kCodeProtocolError).
    void EndLoopAfterMessage() { m_endAfterMessage = true; }
    // The connection has ended and its end was reported; nothing more of it
    // will be read. On the receive thread, before the thread's end (-1).
    virtual void OnConnectionEnded();
    // The derived destructor must call Stop() before its members go away:
    // the receive thread calls the hooks above.

private:
    static void ReceiveThreadEntry(void* self);
    void ThreadBody();
    int ConnectStep();        // 0 connected, else the code of the end
    // The code of the end the loop found, or kEndNone when the connection was
    // ended elsewhere (a sender, Disconnect) or the session is being stopped.
    int ReceiveLoop();
    // Ends listening and destroys the socket: it is taken under m_txMutex
    // and destroyed after the lock is gone, since destroying pauses.
    void DropSocket();
    bool WriteLocked(const uint8_t* data, size_t n);
    // Under m_txMutex: records code as the end (unless one was recorded),
    // ends listening and shuts the socket down, so that the receive loop sees
    // the end at once; for a stream left out of step.
    void EndConnectionLocked(int code);
    void Wake();
    bool Stopping() const;
    // The end of the current connection: the first code recorded wins. False
    // when an end was recorded already (or no connection is under way).
    bool ClaimEnd(int code);
    // On the receive thread, once the connection is over: no send goes out
    // any more, a pending body's owner is told first where the role asks
    // for it, then the recorded end is reported, once.
    void ReportEnd();
    // A trailing body still expected is given up: OnBodyAborted, decoder reset.
    void AbortTrailingBody();

    UploadResult StreamFileAfterRequest(const char* request, int length, const FileAfterRequest& file);

    static MessagePlan PlanThunk(const PacketHeader& header, void* self);

    const SessionRole m_role;

    std::mutex m_txMutex;             // writes, the listening flag, closing
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_exitRequested{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_shutdownSent{false};
    std::atomic<bool> m_loopDone{false};
    // The recorded end of the current connection: a connection code, or one
    // of the markers below.
    static constexpr int kEndNone = INT32_MIN;          // under way, no end yet
    static constexpr int kEndIdle = INT32_MIN + 1;      // no connection to end
    static constexpr int kEndByCaller = INT32_MIN + 2;  // Disconnect reports it
    std::atomic<int> m_endCode{kEndIdle};
    bool m_threadFinished = false;    // handed to MIRELThread, not read here

    sSocket* m_socket = nullptr;      // owned; guarded by m_txMutex
    int m_wakeFd = kWakeNone;         // wakes the receive thread's waits
    std::atomic<uint32_t> m_address{0};
    uint32_t m_timeoutMs = kMaxConnectTimeoutMs;
    std::atomic<int> m_stallMs{kMessageStallMs};
    void* m_owner = nullptr;

    std::atomic<int> m_uploadWriteError{0};   // system error of the last failed upload write
    std::mutex m_lastMsgMutex;
    CMIRELBuffer m_lastMsg;

    std::mutex m_doneMutex;
    std::condition_variable m_doneCv;  // signalled when the loop has ended

    MessageDecoder m_decoder;
    bool m_inMessage = false;         // receive thread only: inside OnMessage
    bool m_endAfterMessage = false;   // receive thread only
    std::function<void()> m_whenThreadEnds;   // receive thread only
    MIRELThread m_thread;
};

}  // namespace mirel
