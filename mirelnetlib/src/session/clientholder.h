// The process-wide client of a C-style function set. The holder owns the
// client; every use takes a counted reference under a short lock, so a
// client is never freed while a call through the functions is still inside
// it, whichever thread closes it.
//
// Close from any thread but the client's receive thread: the holder is
// emptied (later calls see no client), the client is shut down and its
// receive thread stopped and joined, so none of its callbacks runs after
// Close returns; then the holder's reference is dropped (the last user still
// inside a call frees it). Close from inside one of its callbacks (on the
// receive thread, which cannot join itself): the client goes silent at once
// and is freed on that thread once its loop has ended.
//
// Client provides: bool OnReceiveThread() const; bool Shutdown();
// void StopReceiving(); void CloseFromCallback(std::function<void()> release).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace mirel {

template <class Client>
class ClientHolder {
public:
    // A counted reference: the client stays alive while one exists.
    class Ref {
    public:
        Ref() = default;
        explicit Ref(std::shared_ptr<Client> client) : m_client(std::move(client)) {}
        Client* operator->() const { return m_client.get(); }
        Client* get() const { return m_client.get(); }
        explicit operator bool() const { return m_client != nullptr; }

    private:
        std::shared_ptr<Client> m_client;
    };

    ClientHolder() = default;
    ~ClientHolder() { Close(); }
    ClientHolder(const ClientHolder&) = delete;
    ClientHolder& operator=(const ClientHolder&) = delete;

    // Closes the held client (as Close) and holds a new one.
    void Create()
    {
        Close();
        auto client = std::make_shared<Client>();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_client = std::move(client);
    }

    void Close()
    {
        std::shared_ptr<Client> old;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            old.swap(m_client);
        }
        if (!old)
            return;
        Client* client = old.get();
        if (client->OnReceiveThread()) {
            client->CloseFromCallback([keep = std::move(old)]() mutable { keep.reset(); });
            return;
        }
        client->Shutdown();
        client->StopReceiving();
    }

    // The held client (empty when there is none).
    Ref Use() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Ref(m_client);
    }
    // holder->Call(...): the reference lives until the end of the statement.
    // Only where a client is known to be held (tests); the C-style functions
    // use With.
    Ref operator->() const { return Use(); }

    // f(client) with a reference held, or fallback without a client.
    template <typename R, typename F>
    R With(R fallback, F&& f) const
    {
        const Ref ref = Use();
        return ref ? f(*ref.get()) : fallback;
    }

    friend bool operator==(const ClientHolder& h, std::nullptr_t) { return !h.Use(); }
    friend bool operator!=(const ClientHolder& h, std::nullptr_t) { return static_cast<bool>(h.Use()); }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Client> m_client;
};

}  // namespace mirel
