// A session whose dispatch is a role's route table: the transport of
// CMirelSession plus the callback slots, the delivery conditions and the
// actions of sessionroutes.h. The admin, editor and console sessions are this
// class with their own table, slot count and extras (the admin's export sink,
// the editor's uploads); none of them has a dispatch of its own.
//
// Threads: the slots are stored on the owner's thread and read on the
// receive thread under m_slotMutex; a slot is always called without it.
#pragma once

#include <array>
#include <mutex>

#include "mirelsession.h"
#include "sessionroutes.h"

typedef bool (*SessionConnectCallback)(int code, void* context);
typedef bool (*SessionMessageCallback)(int status, void* message, void* context);

namespace mirel {

struct RoutedRole {
    SessionRole transport;      // name, port, magic
    RouteTable routes;
    bool reportNeedsContext;    // connection codes reach slot 1 only with the context set
};

class CRoutedSession : public CMirelSession {
public:
    // Slots 1..kMaxSlot; slot 1 is the connection report.
    static constexpr unsigned kMaxSlot = 16;

    explicit CRoutedSession(const RoutedRole& role);
    ~CRoutedSession() override;

    const RouteTable& Routes() const { return m_routes; }

protected:
    struct Slots {
        SessionConnectCallback connect = nullptr;
        std::array<SessionMessageCallback, kMaxSlot + 1> message{};   // by slot number; 0 and 1 unused
        void* context = nullptr;
        SessionMessageCallback at(unsigned slot) const { return slot <= kMaxSlot ? message[slot] : nullptr; }
    };

    // Replaces every slot: connect is slot 1, messages[i] slot i + 2 (count
    // at most kMaxSlot - 1; the rest are cleared).
    void StoreSlots(SessionConnectCallback connect, const SessionMessageCallback* messages, size_t count,
                    void* context);
    Slots CurrentSlots();

    // An Export row's message (receive thread); it may ask for the body that
    // follows with ExpectTrailingBody. The base does nothing.
    virtual void OnExport(const Route& route, MessageDecoder& decoder, const Slots& slots);

    MessagePlan PlanMessage(const PacketHeader& header) override;
    void OnMessage(MessageDecoder& decoder) override;
    void Report(int code) override;

private:
    bool Deliverable(const Route& route, const Slots& slots) const;
    void DeliverFileReply(const Route& route, MessageDecoder& decoder, const Slots& slots);

    const RouteTable m_routes;
    const bool m_reportNeedsContext;
    std::mutex m_slotMutex;
    Slots m_slots;
};

}  // namespace mirel
