// What every role's client shares below its shell: the connection state
// under its mutex, the session slot, the message and log-in builders with
// the role's magic, and the texts of the connection events. The client
// shell (clientshell.h) holds a ClientCore.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "clientsession.h"
#include "mirelbuffer.h"
#include "mirelsession.h"

// ClientConnectState
enum : int {
    kClientDisconnected = 0,
    kClientConnecting = 1,
    kClientConnected = 2,
    kClientDisconnecting = 3,
};

namespace mirel {

// Largest payload a request may carry: the header's length field.
constexpr uint64_t kMaxRequestPayload = INT32_MAX;

// The text shown for a connection event: the fixed texts of codes 0 to 8,
// otherwise "Rupture of connection. Code = <code>" written into buffer
// (size bytes). Returns the text.
const char* ConnectionEventText(int code, char* buffer, size_t size);

// The connection event a server's error status stands for: a status of
// missing rights (116, 122, 123) is kCodeNoPermission, any other
// kCodeProtocolError.
int ServerStatusEvent(int status);

// A client's session: owned, made by the first accepted connect and kept
// until the client goes (its destructor stops and joins the receive
// thread). Published atomically, because requests on other threads read it
// without the state lock while a connect may be making it.
template <class S>
class SessionSlot {
public:
    using Session = S;
    SessionSlot() = default;
    ~SessionSlot() { Release(); }
    SessionSlot(const SessionSlot&) = delete;
    SessionSlot& operator=(const SessionSlot&) = delete;

    S* get() const { return m_session.load(std::memory_order_acquire); }
    S* operator->() const { return get(); }
    operator S*() const { return get(); }
    // Frees the session: its receive thread is stopped and joined first.
    void Release() { delete m_session.exchange(nullptr); }
    // The session, made when there is none yet.
    S& Made()
    {
        S* session = get();
        if (!session) {
            session = new S();
            m_session.store(session, std::memory_order_release);
        }
        return *session;
    }

private:
    std::atomic<S*> m_session{nullptr};
};

class ClientCore {
public:
    explicit ClientCore(uint16_t magic) : m_magic(magic) {}

    uint16_t Magic() const { return m_magic; }

    // --- state
    void SetState(int state);
    int State();
    bool IsConnected() { return State() == kClientConnected; }
    bool IsDisconnected() { return State() == kClientDisconnected; }

    // A connection event for the user. kCodeThreadEnded only marks the
    // client disconnected. Otherwise nothing happens without f (so code 0
    // does not make the client count as connected); with f, kCodeConnected
    // marks it connected and f(code, text, text length, userData) is called,
    // the text from text(code, buffer, size). Called without any lock held.
    template <typename F>
    void ReportConnection(int code, F f, void* userData,
                          const char* (*text)(int, char*, size_t) = ConnectionEventText)
    {
        if (code == kCodeThreadEnded) {
            SetState(kClientDisconnected);
            return;
        }
        if (!f)
            return;
        if (code == kCodeConnected)
            SetState(kClientConnected);
        char buffer[64];
        const char* shown = text(code, buffer, sizeof buffer);
        f(code, shown, static_cast<int>(std::char_traits<char>::length(shown)), userData);
    }

    // --- connect and close
    // One connection attempt: refused unless disconnected; the state is
    // connecting from here; the session is made on the first attempt
    // (owned by the slot), registerSlots(session) puts the role's slots in,
    // and the receive thread is started with owner. The whole step runs
    // under the state lock, so two callers never both start and the new
    // thread's first state change waits until this returns. running
    // receives whether the thread runs (the result).
    template <class S, class Register>
    bool ConnectSession(SessionSlot<S>& slot, uint32_t address, uint32_t timeoutMs, void* owner,
                        Register&& registerSlots, bool& running)
    {
        std::lock_guard<MIRELMutex> lock(m_stateMutex);
        if (m_state != kClientDisconnected)
            return false;
        m_state = kClientConnecting;
        S& session = slot.Made();
        registerSlots(session);
        session.IniteIP(address, timeoutMs);
        running = session.Run(owner);
        if (!running)
            m_state = kClientDisconnected;   // no thread, so no -1 would ever come
        return running;
    }
    // From inside a callback, after the client went silent and sent its
    // shutdown: release (which frees the client) runs on the receive thread
    // once the loop has ended and a connect still returning elsewhere is done.
    void ReleaseWhenThreadEnds(CMirelSession& session, std::function<void()> release)
    {
        session.WhenThreadEnds([this, release = std::move(release)] {
            { std::lock_guard<MIRELMutex> lock(m_stateMutex); }
            release();
        });
    }

    // --- builders
    // Header (the role's magic, group, command, status 0, length = the sum
    // of sizes, param) followed by the n parts, into out. False when the
    // payload is above kMaxRequestPayload or no memory could be had.
    bool BuildMessage(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes, size_t n,
                      uint64_t param, CMIRELBuffer& out) const;
    // The log-in message (group 5 command 0): u32 value, u32 user length and
    // u32 password length (each counting its NUL), then both texts with
    // their NULs. False for an empty user or when it does not fit.
    bool BuildLogin(const std::string& user, const std::string& password, uint32_t value, uint64_t param,
                    CMIRELBuffer& out) const;

private:
    const uint16_t m_magic;
    MIRELMutex m_stateMutex;   // guards m_state only
    int m_state = kClientDisconnected;
};

}  // namespace mirel
