// The shell every role's client is built on: the connection state, the one
// session (owned, published atomically), connect with its log lines,
// shutdown, the close the client holder needs, log-in with its password
// zeroing, and the callback registry with its one rule (callbackregistry.h).
// A role derives from ClientShell<Role, RoleSession, RoleCallbacks> and
// adds its slots (Role::RegisterSlots(RoleSession&), reached as a friend),
// its requests and its answer handlers.
//
// Threads: state, connect, shutdown and sends may be called from any
// thread, also from inside callbacks; RegisterSlots runs under the state
// lock, before the receive thread starts.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "callbackregistry.h"
#include "clientcore.h"
#include "clientsession.h"
#include "mirelbuffer.h"
#include "mirelplatform.h"
#include "sharedrecords.h"

namespace mirel {

// A line of the library's connection log (logger "mirelnetlib", area
// "lib_connect"), written when the rules ask for it.
void LogConnect(const char* text);

template <class Role, class S, class Rows>
class ClientShell {
public:
    ClientShell(const ClientShell&) = delete;
    ClientShell& operator=(const ClientShell&) = delete;

    // --- state
    void SetDisconnect() { m_core.SetState(kClientDisconnected); }
    void SetProcConnect() { m_core.SetState(kClientConnecting); }
    void SetConnect() { m_core.SetState(kClientConnected); }
    void SetProcDisconnect() { m_core.SetState(kClientDisconnecting); }
    bool IsDisconnected() { return m_core.IsDisconnected(); }
    bool IsConnected() { return m_core.IsConnected(); }
    // Connected, and the connection still takes requests: false as soon as
    // it ended (its receive thread may not have reported it yet).
    bool HasConnection()
    {
        S* session = m_session.get();
        return session && IsConnected() && session->IsListening();
    }
    int State() { return m_core.State(); }

    // --- connection
    // A connection attempt to address (IPv4, network byte order) or to a
    // dotted-quad text (anything else is refused rather than tried as the
    // broadcast address); the connect time-out is capped by the session;
    // the third argument is not read. False when an attempt is under way or
    // no receive thread could be started. Connect2 logs "Connecting to
    // server" first, even when the attempt is then refused, and the start of
    // its receive thread; Connect1 logs nothing.
    bool Connect1(uint32_t address, uint32_t timeoutMs, char*) { return Connect(address, timeoutMs, false); }
    bool Connect2(const char* text, uint32_t timeoutMs, char*)
    {
        LogConnect("Connecting to server");
        uint32_t address = 0;
        if (!Address_parseIPv4(text, &address))
            return false;
        return Connect(address, timeoutMs, true);
    }
    // Ends the session: the shutdown message (param 0) when listening, then
    // the receive loop stops. False without a session or when it was not
    // listening.
    bool Shutdown()
    {
        S* session = m_session.get();
        return session && session->Disconnect(0);
    }
    // Writes a whole message; false without a session or unless connected.
    bool SendCommand(char* data, int length)
    {
        S* session = m_session.get();
        return session && IsConnected() && session->SendCommand(data, length);
    }

    // --- the selected configuration, which the requests "for the selected
    // one" carry; false for a null id
    bool SetSelectConfigIdGUID(_NavigIdGUID* id)
    {
        if (!id)
            return false;
        SelectConfig(id);
        return true;
    }

    // --- files; false without a session or unless connected (a null path
    // is refused by the session). The receive folder where the role's
    // session has one.
    bool SetFolderPathForRx(const char* path)
    {
        S* session = m_session.get();
        return session && IsConnected() && session->SetFolderPathForRx(path);
    }
    bool SetFolderPathForTx(const char* path)
    {
        S* session = m_session.get();
        return session && IsConnected() && session->SetFolderPathForTx(path);
    }
    // Appends the session's last-message bytes (the last transfer's
    // outcome); false without a session.
    bool GetLasMsg(std::string& out)
    {
        S* session = m_session.get();
        return session && session->GetLasMsg(out);
    }

    // --- for the client holder
    // True inside one of this client's callbacks (on its receive thread).
    bool OnReceiveThread() const
    {
        S* session = m_session.get();
        return session && session->OnReceiveThread();
    }
    // Stops and joins the receive thread (not from inside a callback): no
    // callback runs after it returns.
    void StopReceiving()
    {
        if (S* session = m_session.get())
            session->Stop();
    }
    // Close asked for from inside a callback: no callback runs any more, the
    // shutdown message goes out, and the receive thread calls release
    // (which frees the client) once its loop has ended.
    void CloseFromCallback(std::function<void()> release)
    {
        m_callbacks.Clear();
        Shutdown();
        m_core.ReleaseWhenThreadEnds(*m_session.get(), std::move(release));
    }

    // The session: null before the first accepted connect, then kept for the
    // client's life.
    S* Session() const { return m_session.get(); }

protected:
    using Shell = ClientShell;
    // startText: the log line written before a receive thread starts.
    ClientShell(uint16_t magic, const char* startText) : m_core(magic), m_startText(startText) {}
    ~ClientShell() = default;
    // The role's destructor calls this first: the receive thread is stopped
    // and joined before anything it uses (the role's members, the
    // registry) goes away.
    void EndSession() { m_session.Release(); }

    bool Connect(uint32_t address, uint32_t timeoutMs, bool logged)
    {
        Role* role = static_cast<Role*>(this);
        return m_core.ConnectSession(m_session, address, timeoutMs, role, [this, role, logged](S& session) {
            role->RegisterSlots(session);
            if (logged)
                LogConnect(m_startText);
        }, m_running);
    }

    // The log-in message (value, then user and password with their NULs;
    // param in the header) handed to send(buffer). Whatever happens, the
    // message and the password are zeroed before this returns, so the
    // password does not stay in memory longer than needed. False for an
    // empty user, a message that does not fit, or when send fails.
    template <class Send>
    bool SendLogin(const std::string& user, std::string& password, uint32_t value, uint64_t param, Send&& send)
    {
        CMIRELBuffer buffer;
        const bool sent = m_core.BuildLogin(user, password, value, param, buffer) && send(buffer);
        Memory_secureZero(buffer.data(), buffer.capacity());
        Memory_secureZero(&password[0], password.size());
        return sent;
    }

    // The session an upload may use. Its last message is emptied first;
    // unless connected and listening it becomes "DONT CONNECTED" and the
    // result is null. Null without a session.
    S* UploadSession()
    {
        S* session = m_session.get();
        if (!session)
            return nullptr;
        session->SetLasMsgBytes("", 0);
        if (!IsConnected() || !session->IsListening()) {
            session->SetUploadResultText(UploadResult::NotListening);
            return nullptr;
        }
        return session;
    }

    // --- connection events and server errors
    // A connection event for the user through the role's connect row
    // (Rows::connect; ClientCore::ReportConnection says what happens).
    void ReportEvent(int code)
    {
        const auto reg = Get(&Rows::connect);
        m_core.ReportConnection(code, reg.function, reg.userData);
    }
    // The common start of every data handler: a non-zero status is the
    // server's error, reported through Role::ProcErrFromServer; true when
    // it was one.
    bool ServerError(int status)
    {
        if (status == 0)
            return false;
        static_cast<Role*>(this)->ProcErrFromServer(status);
        return true;
    }

    // Makes id (when not null) the selected configuration; returns the
    // selection, both under one hold of its lock.
    _NavigIdGUID SelectConfig(const _NavigIdGUID* id = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_selectedMutex);
        if (id)
            m_selected = *id;
        return m_selected;
    }

    // --- registry (the one rule: see callbackregistry.h)
    template <class Row>
    Row Get(Row Rows::*row) const { return m_callbacks.Get(row); }
    template <class Row, typename F>
    void Put(Row Rows::*row, F f, void* userData)
    {
        Row value;
        value.function = f;
        value.userData = userData;
        m_callbacks.Put(row, value);
    }

    ClientCore m_core;
    SessionSlot<S> m_session;
    CallbackRegistry<Rows> m_callbacks;
    bool m_running = false;

private:
    const char* const m_startText;
    std::mutex m_selectedMutex;
    _NavigIdGUID m_selected{};
};

}  // namespace mirel
