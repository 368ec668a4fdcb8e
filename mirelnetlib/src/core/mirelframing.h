// Message framing of the Mirel protocols, apart from any socket: the decoder
// is fed bytes and hands out whole messages (24-byte header copy followed by
// the payload bytes that the message's route keeps), and, when asked, the raw
// body that follows a message outside its declared length (the zip export).
//
// It never allocates what a header asks for before checking the length
// against kMaxMessageLength, and payload bytes that nobody keeps are skipped
// without being buffered. An error is sticky until reset().
#pragma once

#include <cstddef>
#include <cstdint>

#include "connectioncodes.h"
#include "mirelbuffer.h"
#include "types.h"

namespace mirel {

// Largest payload a server may announce. A navigator reply for a repository
// of 100,000 configurations is some tens of MiB; anything above this is a
// broken or hostile peer.
constexpr uint32_t kMaxMessageLength = 256u * 1024u * 1024u;

// The framing itself produces kCodeWrongMagic and kCodeProtocolError.

// What to do with a message once its header has arrived.
struct MessagePlan {
    // Non-zero: stop decoding; the decoder reports this code as its error
    // (the shutdown message of a server, for example).
    int stopCode = 0;
    // Payload bytes kept in the message; the rest of the payload is skipped.
    uint32_t keep = UINT32_MAX;
};

// Chooses the plan for a header. Called on the decoding thread.
using MessagePlanner = MessagePlan (*)(const PacketHeader& header, void* context);

class MessageDecoder {
public:
    enum class Event {
        NeedMore,  // all bytes consumed, no complete unit yet
        Message,   // message() holds a whole message
        Body,      // bodyData()/bodySize() hold a piece of the trailing body
        Error,     // errorCode() tells why; sticky until reset()
    };

    MessageDecoder(uint16_t magic, MessagePlanner planner, void* context,
                   uint32_t maxLength = kMaxMessageLength);

    // Back to the start of a stream: no error, no partial message. The
    // message buffer keeps its storage.
    void reset();

    // Consumes bytes from data until one unit is complete or all n bytes are
    // used, and returns how many it consumed. event() then says what it has.
    // Call again with the remaining bytes after handling the event.
    size_t feed(const uint8_t* data, size_t n);

    Event event() const { return m_event; }
    int errorCode() const { return m_error; }

    // Valid after Event::Message until the next feed().
    const PacketHeader& header() const { return m_header; }
    CMIRELBuffer& message() { return m_message; }
    // Payload length as the header announced it (not what was kept).
    uint32_t announcedLength() const { return m_header.payloadLength(); }

    // After Event::Message: the next n bytes of the stream are a raw body
    // that belongs to this message. feed() hands them out as Event::Body.
    void expectBody(uint64_t n) { m_bodyLeft = n; }
    const uint8_t* bodyData() const { return m_bodyData; }
    size_t bodySize() const { return m_bodySize; }
    uint64_t bodyLeft() const { return m_bodyLeft; }

    // True while no part of a message (header, payload or body) is pending:
    // an end of stream here is a clean end between messages.
    bool atBoundary() const { return m_state == State::Header && m_headerFill == 0 && m_bodyLeft == 0; }

private:
    enum class State { Header, Payload };

    void fail(int code);
    void beginMessage();

    const uint16_t m_magic;
    const MessagePlanner m_planner;
    void* const m_context;
    const uint32_t m_maxLength;

    State m_state = State::Header;
    Event m_event = Event::NeedMore;
    int m_error = 0;

    uint8_t m_headerBytes[kPacketHeaderSize] = {};
    size_t m_headerFill = 0;
    PacketHeader m_header;

    uint32_t m_payloadLeft = 0;  // payload bytes still to come
    uint32_t m_keepLeft = 0;     // of those, bytes still to keep
    uint32_t m_total = 0;        // header and kept payload of the message

    uint64_t m_bodyLeft = 0;
    const uint8_t* m_bodyData = nullptr;
    size_t m_bodySize = 0;

    CMIRELBuffer m_message;
};

}  // namespace mirel
