// The transport that the admin, editor and console sessions share: one TCP
// connection per Run, a receive thread that only moves bytes from the socket
// into a MessageDecoder and hands each decoded unit to the role's dispatch,
// the whole-message send path, streamed file uploads and the thread
// handshake. A role differs only in its parameters (port, magic, name) and in
// the hooks it overrides (message plan, dispatch, trailing bodies, reports).
//
// Threads: Run, the sends and Disconnect are called from the owner's threads
// (also from inside a callback on the receive thread); the hooks and every
// report except 1 and 8001 run on the receive thread. No lock is held while a
// hook or a report runs. The receive thread waits in poll on the socket and
// on a wake descriptor, so it costs nothing while idle and ends promptly when
// asked: stop flag, wake, join.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "clientsession.h"
#include "mirelbuffer.h"
#include "mirelframing.h"
#include "types.h"

namespace mirel {

struct SessionRole {
    const char* name;     // for log lines
    uint16_t port;
    uint16_t magic;
};

// The connection codes reported through the session's connection report.
enum ConnectionCode : int {
    kCodeThreadEnded = -1,
    kCodeConnected = 0,
    kCodeDisconnected = 1,
    kCodeServerFinished = 2,
    kCodeBroken = 3,
    kCodeProtocol = 4,
    kCodeConnectTimeout = 5,
    kCodeUpdateRequired = 6,
    kCodeDeniedDuringUpdate = 7,
    kCodeNoPermission = 8,
    kCodeNoSocketHandle = 7000,
    kCodeWaitFailed = 7001,
    kCodeWriteFailed = 8001,
    kCodeReadFailedBase = 50000,
    kCodeBadMagic = 60001,
};

// Longest a single connect may wait, whatever the caller asks for.
constexpr uint32_t kMaxConnectTimeoutMs = 15000;
// How long a finished receive thread stays before it ends (cut short by Run,
// Disconnect and destruction).
constexpr int kThreadLingerMs = 2000;
// Block size of streamed uploads.
constexpr uint32_t kUploadBlock = 65535;

// Outcome of a streamed upload.
enum class UploadResult {
    Sent,
    NotListening,   // nothing sent
    HeadFailed,     // the leading bytes could not be written whole
    FileShort,      // the file gave fewer bytes than announced
    WriteFailed,    // a block of the file could not be written
};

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
    // is not listening. A failed write reports 8001 (after the lock is gone).
    bool SendCommand(const char* data, int len);
    // The bare shutdown header; false when not listening.
    bool SendShutdown();
    // Ends the session: sends the shutdown message when listening, stops the
    // receive loop and, unless called on the receive thread, waits for it.
    // Reports 1. Returns whether the session was listening.
    bool Disconnect();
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

    // Streams an upload under the transmit mutex, so no other message can
    // come between its parts: head (a whole request whose length field
    // counts only itself), then exactly fileSize bytes of file in blocks of
    // at most kUploadBlock. A failure after the head was started leaves the
    // stream out of step, so the connection is ended.
    UploadResult StreamUpload(const uint8_t* head, size_t headLen, std::FILE* file, uint64_t fileSize);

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
    // The derived destructor must call Stop() before its members go away:
    // the receive thread calls the hooks above.

private:
    static void ThreadEntry(void* self);
    void ThreadBody();
    int ConnectStep();        // 0 connected, else the code to report
    void ReceiveLoop();
    // Ends listening and destroys the socket: it is taken under m_txMutex
    // and destroyed after the lock is gone, since destroying pauses.
    void DropSocket();
    bool WriteLocked(const uint8_t* data, size_t n);
    void Wake();
    bool Stopping() const;
    void DrainAfterShutdown();

    static MessagePlan PlanThunk(const PacketHeader& header, void* self);

    const SessionRole m_role;

    std::mutex m_txMutex;             // writes, the listening flag, closing
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_exitRequested{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_shutdownSent{false};
    std::atomic<bool> m_loopDone{false};
    bool m_threadFinished = false;    // handed to MIRELThread, not read here

    sSocket* m_socket = nullptr;      // owned; guarded by m_txMutex
    int m_wakeFd = -1;                // eventfd: wakes poll in the thread
    std::atomic<uint32_t> m_address{0};
    uint32_t m_timeoutMs = kMaxConnectTimeoutMs;
    void* m_owner = nullptr;

    std::mutex m_lastMsgMutex;
    CMIRELBuffer m_lastMsg;

    std::mutex m_doneMutex;
    std::condition_variable m_doneCv;  // signalled when the loop has ended

    MessageDecoder m_decoder;
    std::function<void()> m_whenThreadEnds;   // receive thread only
    MIRELThread m_thread;
};

}  // namespace mirel
