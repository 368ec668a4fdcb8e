// A scripted TCP peer for wire tests: a tiny server that plays a fixed script
// against the client under test and records every byte the client sent.
// Plain C++ and POSIX sockets, no Qt, no GoogleTest: usable from tests and
// from benchmarks alike.
//
//     mirel_test::ScriptedPeer peer("127.0.2.7", 62001);
//     peer.Send(established)                 // bytes to the client
//         .ReadMessage()                     // one 24-byte header + its payload
//         .SendChunked(reply, 7, 5ms)        // 7-byte pieces, 5 ms apart
//         .Stall(200ms)                      // stay silent, socket open
//         .Close();                          // shut down and close
//     ASSERT_TRUE(peer.Start()) << peer.Error();   // listening on return
//     ... let the client connect ...
//     ASSERT_TRUE(peer.WaitFinished(5s)) << peer.Error();
//     EXPECT_EQ(peer.Received(), expectedBytes);
//
// Start() binds and listens before it returns, so the client may connect at
// once. A worker thread then accepts one client and runs the steps in order.
// A step that fails (time-out, the client went away during a send) ends the
// script and leaves its reason in Error(). After the last step the
// connection stays open, silent and unread, until Stop() or the destructor;
// end a script with Close() or WaitClientClose() when the end matters.
// Every listener sets SO_REUSEADDR. Use only loopback addresses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirel_test {

using Bytes = std::vector<uint8_t>;
using Millis = std::chrono::milliseconds;

// Default limit of the steps that wait for the client.
constexpr Millis kDefaultStepTimeout{5000};
// Stall() without a duration lasts until Stop().
constexpr Millis kForever{-1};

class ScriptedPeer {
public:
    ScriptedPeer(std::string address, uint16_t port);
    ~ScriptedPeer();  // Stop()
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // ---- the script (build it before Start) ----
    // Sends the bytes in one go.
    ScriptedPeer& Send(Bytes bytes);
    // Sends the bytes in pieces of chunkSize, pausing `pause` between pieces.
    ScriptedPeer& SendChunked(Bytes bytes, size_t chunkSize, Millis pause);
    // Waits, neither reading nor writing.
    ScriptedPeer& Delay(Millis time);
    // Reads exactly n bytes.
    ScriptedPeer& Read(size_t n, Millis timeout = kDefaultStepTimeout);
    // Reads one message: a 24-byte header, then the payload length that the
    // header declares (little-endian i32 at offset 8; <= 0 means none).
    ScriptedPeer& ReadMessage(Millis timeout = kDefaultStepTimeout);
    // Reads until the client closes its side (its end of stream).
    ScriptedPeer& WaitClientClose(Millis timeout = kDefaultStepTimeout);
    // Keeps the connection open and silent, reading nothing, for `time`
    // (kForever: until Stop()). A client that writes meanwhile fills the
    // socket buffers and then stalls.
    ScriptedPeer& Stall(Millis time = kForever);
    // Shuts the connection down and closes it.
    ScriptedPeer& Close();
    // Aborts the connection: the client sees a reset, not an end of stream.
    ScriptedPeer& Reset();
    // Closes the current connection (if any) and accepts the next client.
    ScriptedPeer& AcceptNext(Millis timeout = kDefaultStepTimeout);

    // Receive buffer (SO_RCVBUF) of the listening socket, inherited by the
    // accepted one; small values make a writing client stall sooner. Before
    // Start.
    void SetReceiveBufferSize(int bytes) { m_receiveBuffer = bytes; }

    // ---- running ----
    // Binds address:port, listens and starts the worker. False (reason in
    // Error()) when the address cannot be had.
    bool Start();
    // Ends the script at once, closes every socket and joins the worker.
    void Stop();

    // Waits until `count` clients have been accepted.
    bool WaitConnected(Millis deadline, size_t count = 1);
    // Waits until the script has run to its end or failed.
    bool WaitFinished(Millis deadline);
    // Waits until at least n bytes from the client have been recorded.
    bool WaitReceived(size_t n, Millis deadline);

    // Everything the client sent on every connection, in order.
    Bytes Received() const;
    size_t Connections() const;
    // True once the script ran to its end with every step done.
    bool Succeeded() const;
    // Why the script failed; empty when it did not.
    std::string Error() const;

    const std::string& Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

private:
    struct Step {
        enum class Kind { Send, Delay, Read, ReadMessage, WaitClientClose, Stall, Close, Reset, AcceptNext };
        Kind kind;
        Bytes bytes;
        size_t count = 0;        // Read: bytes; Send: chunk size (0 = whole)
        Millis time{0};          // time-out, delay or pause
    };

    void Run();
    bool RunStep(const Step& step);
    bool Accept(Millis timeout);
    bool SendBytes(const Bytes& bytes, size_t chunk, Millis pause);
    bool ReadExactly(size_t n, std::chrono::steady_clock::time_point deadline);
    bool ReadUntilClosed(std::chrono::steady_clock::time_point deadline);
    // Waits for `events` on fd or a wake from Stop(); false on time-out/stop.
    bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline);
    bool Sleep(Millis time);
    void Fail(const std::string& why);
    void CloseConnection();
    void ResetConnection();
    void Record(const uint8_t* data, size_t n);

    const std::string m_address;
    const uint16_t m_port;
    std::vector<Step> m_script;
    int m_receiveBuffer = 0;

    int m_listenFd = -1;
    int m_connFd = -1;
    int m_wake[2] = {-1, -1};  // Stop() writes to [1]; the worker polls [0]
    std::thread m_worker;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Bytes m_received;
    size_t m_connections = 0;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_stopping = false;
    std::string m_error;
};

// A listener whose accept queue is full and which never accepts, so that a
// further connect neither completes nor is refused: for connect time-out
// tests. Start() binds and listens with backlog 0, then connects filler
// clients until one no longer completes.
class FullBacklogListener {
public:
    FullBacklogListener(std::string address, uint16_t port);
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    bool Start();
    std::string Error() const { return m_error; }

private:
    const std::string m_address;
    const uint16_t m_port;
    int m_listenFd = -1;
    std::vector<int> m_fillers;
    std::string m_error;
};

// Bytes from a list of values, and little-endian field writers for building
// messages in tests.
inline Bytes MakeBytes(std::initializer_list<uint8_t> values) { return Bytes(values); }
void AppendLE(Bytes& out, uint64_t value, int width);

}  // namespace mirel_test
