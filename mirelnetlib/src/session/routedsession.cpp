/*
 * Handles a message in two steps that both look its group and command up in the role's route
 * table. PlanMessage decides from the header alone how much payload is worth keeping, and
 * OnMessage then acts on the received message by calling a slot, reporting a code or ending the
 * loop. Both steps ask Deliverable, because the owner may replace the slots between them.
 * Callbacks run from a copy of the slots taken under m_slotMutex, so StoreSlots can be called
 * while a callback is running.
 */
#include "routedsession.h"

#include <cstring>

namespace mirel {

namespace {

const char kErrFileNotFound[] = "ERR_FILE_NOTFOUND";   // delivered with its NUL
// A file reply shorter than the kept part is delivered with this status.
constexpr int kFileReplyShortStatus = 2;
// Offset of the status field in the message's header copy.
constexpr size_t kHeaderStatusOffset = 4;

}  // namespace

CRoutedSession::CRoutedSession(const RoutedRole& role)
    : CMirelSession(role.transport), m_routes(role.routes), m_reportNeedsContext(role.reportNeedsContext)
{
}

CRoutedSession::~CRoutedSession()
{
    // Done here and not left to the base: after this destructor the slots, their mutex and the
    // overrides used by the receive thread are gone.
    Stop();
}

void CRoutedSession::StoreSlots(SessionConnectCallback connect, const SessionMessageCallback* messages,
                                size_t count, void* context)
{
    Slots slots;
    slots.connect = connect;
    // messages[0] goes to slot 2, so 15 entries fill slots 2 to 16 and further ones are ignored.
    for (size_t i = 0; i < count && i + 2 <= kMaxSlot; ++i)
        slots.message[i + 2] = messages[i];
    slots.context = context;
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_slots = slots;
}

CRoutedSession::Slots CRoutedSession::CurrentSlots()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    return m_slots;
}

void CRoutedSession::OnExport(const Route&, MessageDecoder&, const Slots&) {}

void CRoutedSession::Report(int code)
{
    const Slots slots = CurrentSlots();
    if (slots.connect && (slots.context || !m_reportNeedsContext))
        slots.connect(code, slots.context);
}

bool CRoutedSession::Deliverable(const Route& route, const Slots& slots) const
{
    switch (route.action) {
    case RouteAction::Slot:
    case RouteAction::FileReply: {
        if (!slots.at(route.slot))
            return false;
        if (route.needsContext && !slots.context)
            return false;
        // needs = SlotBit(3) | SlotBit(5) is 8 + 32 = 40 and asks for slots 3 and 5 together. Bits
        // 0 and 1 can never be met, since StoreSlots fills message from index 2.
        for (unsigned s = 0; s <= kMaxSlot; ++s)
            if ((route.needs & SlotBit(s)) && !slots.at(s))
                return false;
        return true;
    }
    case RouteAction::Export:
        return true;   // the body must be consumed even without a slot
    case RouteAction::Report:
    case RouteAction::Stop:
    case RouteAction::EndLoop:
        return false;  // no payload is used
    }
    return false;
}

MessagePlan CRoutedSession::PlanMessage(const PacketHeader& header)
{
    MessagePlan plan;
    const Route* route = m_routes.find(header.group(), header.command());
    if (!route) {
        plan.keep = 0;   // drained, never buffered
        return plan;
    }
    if (route->action == RouteAction::Stop) {
        plan.stopCode = route->code;
        return plan;
    }
    // A message that no slot can take now gets keep 0, so its payload is not buffered for nothing.
    if (!Deliverable(*route, CurrentSlots()))
        plan.keep = 0;
    else if (route->action == RouteAction::FileReply)
        plan.keep = kFileReplyKeep;
    return plan;
}

void CRoutedSession::OnMessage(MessageDecoder& decoder)
{
    const PacketHeader& header = decoder.header();
    const Route* route = m_routes.find(header.group(), header.command());
    if (!route)
        return;
    switch (route->action) {
    case RouteAction::Report:
        Report(route->code);
        return;
    case RouteAction::Stop:
        return;
    case RouteAction::EndLoop:
        EndLoopAfterMessage();
        return;
    case RouteAction::Slot: {
        const Slots slots = CurrentSlots();
        // The check and the call use the same copy, so the pointer tested here is the one called
        // below.
        if (!Deliverable(*route, slots))
            return;
        const int status = route->status == RouteStatus::Zero ? 0 : static_cast<int>(header.status);
        slots.at(route->slot)(status, &decoder.message(), slots.context);
        return;
    }
    case RouteAction::FileReply: {
        const Slots slots = CurrentSlots();
        if (Deliverable(*route, slots))
            DeliverFileReply(*route, decoder, slots);
        return;
    }
    case RouteAction::Export:
        OnExport(*route, decoder, CurrentSlots());
        return;
    }
}

void CRoutedSession::DeliverFileReply(const Route& route, MessageDecoder& decoder, const Slots& slots)
{
    CMIRELBuffer& message = decoder.message();
    const uint32_t length = decoder.announcedLength();
    const bool notFound = decoder.header().status == kFileNotFoundStatus;
    if (notFound) {
        // "File not found" is delivered as a success with a marker text.
        const uint32_t zero = 0;
        // Bytes 4 to 7 of the message are cleared as well, so a receiver that reads the status
        // from the header copy sees success too.
        std::memcpy(message.data() + kHeaderStatusOffset, &zero, sizeof zero);
        if (length >= kFileReplyKeep)
            message.push(kErrFileNotFound, sizeof kErrFileNotFound);
    }
    // Lengths 1 to 47 give status 2; 0 and anything from 48 up give 0. The header's own status is
    // not passed on here.
    const int status = (length > 0 && length < kFileReplyKeep) ? kFileReplyShortStatus : 0;
    slots.at(route.slot)(status, &message, slots.context);
}

}  // namespace mirel
