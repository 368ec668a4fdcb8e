/*
 * Turns a byte stream, cut at arbitrary points, into messages by a two-state loop: feed() gathers
 * a header, beginMessage() checks it and prepares the buffer, then the payload is first kept and
 * then skipped by counters. All progress lives in members, so a header or payload may span many
 * calls. feed() returns at the first finished unit, and the caller must pass the unconsumed bytes
 * again. A raw body announced between two calls is handed out before header decoding resumes.
 */
#include "mirelframing.h"

#include <algorithm>
#include <cstring>

namespace mirel {

namespace {
// A message buffer that grew past this for one large message gives its
// storage back when a small message follows.
constexpr uint32_t kKeepCapacity = 4u * 1024u * 1024u;
// A message is given room for at most this much before its bytes arrive;
// beyond it the room doubles with what came, so an announced length alone
// never makes the decoder allocate.
constexpr uint32_t kUpfrontReserve = 1024u * 1024u;
}  // namespace

MessageDecoder::MessageDecoder(uint16_t magic, MessagePlanner planner, void* context, uint32_t maxLength)
    : m_magic(magic), m_planner(planner), m_context(context), m_maxLength(maxLength)
{
}

void MessageDecoder::reset()
{
    m_state = State::Header;
    m_event = Event::NeedMore;
    m_error = 0;
    m_headerFill = 0;
    m_header = PacketHeader();
    m_payloadLeft = 0;
    m_keepLeft = 0;
    m_bodyLeft = 0;
    m_bodyData = nullptr;
    m_bodySize = 0;
    m_message.remove(0, m_message.size());
}

void MessageDecoder::fail(int code)
{
    m_error = code;
    m_event = Event::Error;
}

void MessageDecoder::beginMessage()
{
    m_header = PacketHeader::decode(m_headerBytes);
    m_headerFill = 0;
    if (m_header.magic != m_magic) {
        fail(kCodeWrongMagic);
        return;
    }
    // The planner runs before the length check, so its stop code wins over an excessive length.
    MessagePlan plan = m_planner ? m_planner(m_header, m_context) : MessagePlan();
    if (plan.stopCode != 0) {
        fail(plan.stopCode);
        return;
    }
    const uint32_t length = m_header.payloadLength();
    if (length > m_maxLength) {
        fail(kCodeProtocolError);
        return;
    }
    // With length 100 and keep 16, total is 40 and the other 84 bytes are skipped.
    const uint32_t keep = std::min(plan.keep, length);
    const uint32_t total = static_cast<uint32_t>(kPacketHeaderSize) + keep;
    if (m_message.capacity() > kKeepCapacity && total <= kKeepCapacity)
        m_message.reset();
    else
        m_message.remove(0, m_message.size());
    m_total = total;
    // setsize() raises only the capacity, so push() puts the header at offset 0.
    if (!m_message.setsize(std::min(total, kUpfrontReserve)) || !m_message.push(m_headerBytes, kPacketHeaderSize)) {
        fail(kCodeProtocolError);
        return;
    }
    m_payloadLeft = length;
    m_keepLeft = keep;
    m_state = State::Payload;
}

size_t MessageDecoder::feed(const uint8_t* data, size_t n)
{
    if (m_event == Event::Error)
        return 0;
    m_event = Event::NeedMore;
    m_bodyData = nullptr;
    m_bodySize = 0;
    size_t used = 0;

    if (m_bodyLeft > 0) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(m_bodyLeft, n));
        if (take == 0)
            return 0;
        // The body is not copied: bodyData() points into the caller's input, which must stay alive
        // while the piece is used.
        m_bodyData = data;
        m_bodySize = take;
        m_bodyLeft -= take;
        m_event = Event::Body;
        return take;
    }

    // The second condition completes a message without payload when its header used up the input:
    // 24 bytes with length 0 give Message at once, not NeedMore.
    while (used < n || (m_state == State::Payload && m_payloadLeft == 0)) {
        if (m_state == State::Header) {
            const size_t take = std::min(kPacketHeaderSize - m_headerFill, n - used);
            std::memcpy(m_headerBytes + m_headerFill, data + used, take);
            m_headerFill += take;
            used += take;
            if (m_headerFill < kPacketHeaderSize)
                return used;
            beginMessage();
            if (m_event == Event::Error)
                return used;
            continue;
        }
        // Payload: kept bytes first, then the skipped rest.
        if (m_keepLeft > 0) {
            const uint32_t take = static_cast<uint32_t>(std::min<size_t>(m_keepLeft, n - used));
            const uint64_t need = uint64_t(m_message.size()) + take;
            if (need > m_message.capacity()) {
                // Doubling is capped at m_total, which is never below need, because m_keepLeft
                // bounds take. For a total of 3 MiB arriving in small pieces, a capacity of 1 MiB
                // becomes 2, then 3.
                const uint64_t grown = std::max<uint64_t>(need, uint64_t(m_message.capacity()) * 2);
                if (!m_message.setsize(static_cast<uint32_t>(std::min<uint64_t>(grown, m_total)))) {
                    fail(kCodeProtocolError);
                    return used;
                }
            }
            if (!m_message.push(data + used, take)) {
                fail(kCodeProtocolError);
                return used;
            }
            m_keepLeft -= take;
            m_payloadLeft -= take;
            used += take;
        } else if (m_payloadLeft > 0) {
            const uint32_t take = static_cast<uint32_t>(std::min<size_t>(m_payloadLeft, n - used));
            m_payloadLeft -= take;
            used += take;
        }
        if (m_payloadLeft == 0) {
            // Returning to Header before reporting lets atBoundary() hold and expectBody() take
            // effect on the next call.
            m_state = State::Header;
            m_event = Event::Message;
            return used;
        }
    }
    return used;
}

}  // namespace mirel
