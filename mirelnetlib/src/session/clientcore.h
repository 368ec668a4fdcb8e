// What every role's client shares: the connection state under its mutex,
// the callback registry (copied under a lock, called without it), the
// message and log-in builders with the role's magic, and the texts of the
// connection events. CASClient, and the editor and console clients, hold a
// ClientCore and add their requests and answer handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "clientsession.h"
#include "connectioncodes.h"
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

// A callback and its user data.
template <typename F>
struct Registration {
    F function = nullptr;
    void* userData = nullptr;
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
    // connecting from here; the session is created on the first attempt
    // (owned by the caller's pointer), registerSlots(*session) puts the
    // role's slots in, and the receive thread is started with owner. The
    // whole step runs under the state lock, so two callers never both start
    // and the new thread's first state change waits until this returns.
    // running receives whether the thread runs (the result).
    template <class Session, class Register>
    bool ConnectSession(Session*& session, uint32_t address, uint32_t timeoutMs, void* owner,
                        Register&& registerSlots, bool& running)
    {
        std::lock_guard<MIRELMutex> lock(m_stateMutex);
        if (m_state != kClientDisconnected)
            return false;
        m_state = kClientConnecting;
        if (!session)
            session = new Session();
        registerSlots(*session);
        session->IniteIP(address, timeoutMs);
        running = session->Run(owner);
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

    // --- registry: copied under the lock, so calls happen without it
    template <typename F>
    Registration<F> Get(const Registration<F>& r)
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        return r;
    }
    template <typename F>
    void Put(Registration<F>& r, F f, void* userData)
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        r.function = f;
        r.userData = userData;
    }
    std::mutex& RegistryMutex() { return m_registryMutex; }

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
    std::mutex m_registryMutex;
};

}  // namespace mirel
