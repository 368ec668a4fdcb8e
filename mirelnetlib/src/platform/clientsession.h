// The portable layer under the protocol sessions: mutex, semaphore, the
// receive-thread wrapper and a small TCP socket API. The platform parts live
// in clientsession_linux.cpp (and a Windows twin beside it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#if !defined(_WIN32)
#include <pthread.h>
#include <semaphore.h>
#endif

#include "connectioncodes.h"

// ---------------------------------------------------------------------------
// Mutex: one non-recursive mutex with default attributes. Also satisfies
// BasicLockable, so std::lock_guard<MIRELMutex> works.
class MIRELMutex {
public:
    MIRELMutex();
    ~MIRELMutex();
    MIRELMutex(const MIRELMutex&) = delete;
    MIRELMutex& operator=(const MIRELMutex&) = delete;

    void Lock();
    void Unlock();
    void lock() { Lock(); }
    void unlock() { Unlock(); }

#if defined(_WIN32)
    // Room for the system's critical section, which this header cannot name
    // without the system headers; the Windows part checks that it fits.
    struct alignas(8) Storage {
        unsigned char bytes[40];
    };
#endif

private:
#if !defined(_WIN32)
    pthread_mutex_t m_mutex;
#else
    Storage m_mutex;
#endif
};

// ---------------------------------------------------------------------------
// Holder of at most one counting semaphore; empty until create().
class MIRELSem {
public:
    MIRELSem() = default;
    ~MIRELSem();
    MIRELSem(const MIRELSem&) = delete;
    MIRELSem& operator=(const MIRELSem&) = delete;

    // Replaces a semaphore already held by a new one with the given count.
    // False when it cannot be created; the holder is then empty.
    bool create(int initial);
    // Blocks until the count is above zero, then decrements it. Does nothing
    // on an empty holder.
    void wait();
    // The same with a deadline: false when timeoutMs passed first (or the
    // holder is empty).
    bool wait(int timeoutMs);
    void post();
    void destroy();
    bool isactive() const { return m_sem != nullptr; }

private:
#if !defined(_WIN32)
    sem_t* m_sem = nullptr;
#else
    void* m_sem = nullptr;
#endif
};

// ---------------------------------------------------------------------------
// Worker thread that runs one function (a session's receive loop) and then
// lingers for a while before it ends. The thread is joinable: the owner stops
// the function (flag and wake), then calls Join, which cuts the linger short
// and waits for the thread. The destructor does the same, so the object never
// goes away under a running thread. What the thread itself needs after the
// function returns lives in a block it shares with the object, so even a
// MIRELThread destroyed from inside its own function stays safe (the thread
// is then detached and ends by itself).
class MIRELThread {
public:
    using ThreadFunction = void (*)(void*);

    MIRELThread();
    ~MIRELThread();
    MIRELThread(const MIRELThread&) = delete;
    MIRELThread& operator=(const MIRELThread&) = delete;

    // Starts a thread that runs fn(arg) and then lingers up to lingerMs.
    // finished is carried along for the caller and never touched here.
    // A previous thread that is lingering or has ended is joined first; while
    // a previous function still runs, or when no thread can be started,
    // returns false and starts nothing.
    bool Start(ThreadFunction fn, void* arg, int lingerMs, bool* finished);

    // Cuts the linger short. Waits up to max(timeoutMs, 50) ms, in steps of
    // 50 ms, for the function to return; true when the linger was cut (or
    // there is nothing to cut), false when the function was still running.
    bool SetSig(int timeoutMs);

    // Cuts the linger short and waits up to timeoutMs (negative: no limit)
    // for the thread to end, then joins it. True when no thread is left;
    // false when the function still runs after the time-out (try again), or
    // when called from the thread itself.
    bool Join(int timeoutMs);

    // True while a started function has not yet returned.
    bool IsRunning() const;
    // True from Start until the thread has ended, linger included.
    bool IsAlive() const;

    void SetWorked();
    void SetFree();
    bool IsFree();

    // Thread entry: runs one start record made by Start. Public only so the
    // platform part can hand it to the system's thread creation.
    static void Run(void* record);

    struct Control;   // shared with the running thread

private:
    bool StartPlatform(void* record);  // platform part
    void JoinPlatform();
    void DetachPlatform();
    bool IsCurrentThread() const;

    std::shared_ptr<Control> m_control;
    bool m_joinable = false;
    mutable std::mutex m_joinMutex;    // serialises Start, Join and the destructor
#if !defined(_WIN32)
    pthread_t m_thread{};
#else
    void* m_thread = nullptr;
#endif
    MIRELMutex m_workedMutex;
    bool m_worked = false;
};

// ---------------------------------------------------------------------------
// TCP sockets. An sSocket is a heap record made by Socket_create and freed by
// Socket_destroy; whoever created it owns it. One thread reads it; writes
// must not overlap (the sessions serialise them).

// The one stall limit of both directions: a writer gives up when the peer
// accepts no byte for this long, and the sessions end a message that stops
// arriving after as long. A server busy for some seconds (writing a
// firmware image) is not a lost one. The Windows program's sockets have
// always had one-second send and receive time-outs.
#if defined(_WIN32)
constexpr int kSocketStallMs = 1000;
#else
constexpr int kSocketStallMs = 30000;
#endif

struct sSocket {
    int fd = -1;                              // -1 while no socket is open
    // errno of the last failed call; the reading thread and a writer may
    // both fail at once (a connection reset in the middle of an upload).
    std::atomic<int> lastError{0};
    int writeStallMs = kSocketStallMs;        // see Socket_write
#if defined(_WIN32)
    bool winsockStarted = false;              // this record started Winsock
    // A select does not return when another thread shuts the socket down:
    // Socket_shutdown marks the record and signals the wake of the wait in
    // progress (see Socket_waitReadable).
    std::atomic<bool> shutDown{false};
    std::atomic<int> waitWake{-1};
#endif
};

// Results of Socket_connect besides 0 (connected): connection codes, rows of
// connectioncodes.h. A failing wait for the connection returns the system's
// error number instead.
using mirel::kCodeConnectTimeout;
using mirel::kSocketConnectRefused;
using mirel::kSocketHostNotFound;
using mirel::kSocketNotCreated;
using mirel::kSocketReuseAddrRefused;

// Results of Socket_check.
constexpr int kSocketReadable = 0;    // data or end of stream waiting
constexpr int kSocketNothingYet = 1;
constexpr int kSocketCheckFailed = -1;

// Results of Socket_read besides a positive count.
constexpr int kSocketWouldBlock = 0;
constexpr int kSocketError = -1;      // see Socket_lastError
constexpr int kSocketClosed = -2;     // the peer closed its side

// Null when no memory could be had.
sSocket* Socket_create();

// Connects to hostName (resolved, IPv4) or, when hostName is null, to ipv4
// (network byte order) at port, waiting at most timeoutMs. The socket stays
// non-blocking, with keep-alive on. Returns 0 or one of the codes above; on
// failure no descriptor is left open.
int Socket_connect(sSocket* sock, const char* hostName, uint32_t ipv4, int port, uint32_t timeoutMs);

// Socket_connect (no host name) whose wait can be cut short: when wakeFd
// (-1: none) turns readable it is drained and cancelled(context) asked, as it
// is before the wait begins; true gives up with kSocketConnectCancelled and no
// descriptor left open. The receive threads connect this way, so a stop
// never waits for the connect time-out.
constexpr int kSocketConnectCancelled = -1;
int Socket_connectWake(sSocket* sock, uint32_t ipv4, int port, uint32_t timeoutMs, int wakeFd,
                       bool (*cancelled)(void*), void* context);

// Waits up to 100 microseconds for the socket to become readable.
int Socket_check(sSocket* sock);

// One read of up to len bytes: the count read, kSocketWouldBlock,
// kSocketClosed or kSocketError (also for a handle without descriptor).
int Socket_read(sSocket* sock, uint8_t* buf, int len);

// Sends all len bytes; returns len (also when len < 1) or -1 on a send error,
// a handle without descriptor, or when the peer took no byte for
// sock->writeStallMs. Bytes already sent stay sent.
int Socket_write(sSocket* sock, const uint8_t* buf, int len);

// Shuts the descriptor down and closes it (when one is open), then frees the
// handle. Null does nothing.
void Socket_destroy(sSocket* sock);

// "a.b.c.d:port" or "[v6]:port" of the peer, allocated with malloc (the
// caller frees it); null when not connected or for other address families.
char* Socket_getPeerAddress(sSocket* sock);

// errno of the last failed call on this handle.
int Socket_lastError(const sSocket* sock);
