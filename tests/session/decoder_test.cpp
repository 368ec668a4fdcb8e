// The message decoder, fed bytes without any socket.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mirelframing.h"
#include "wire_bytes.h"

using mirel::MessageDecoder;
using Event = MessageDecoder::Event;
using mirel_test::Bytes;

namespace {

using mirel_test::Header;
using mirel_test::Message;
using mirel_test::Pattern;

// Plans: group 2 is drained; group 3 command 1 stops with 2; group 1
// command 11 keeps 48 bytes; everything else keeps all.
mirel::MessagePlan TestPlanner(const PacketHeader& h, void*)
{
    // The untouched plan keeps the whole payload. keep counts payload bytes alone, the header
    // being stored in any case: keep = 0 still yields a 24-byte message, and keep = 48 yields 72.
    mirel::MessagePlan plan;
    if (h.group() == 2)
        plan.keep = 0;
    else if (h.group() == 3 && h.command() == 1)
        plan.stopCode = 2;
    else if (h.group() == 1 && h.command() == 11)
        plan.keep = 48;
    return plan;
}

struct Unit {
    Event event;
    Bytes bytes;   // message bytes or body piece
    int error = 0;
};

// Feeds the stream in pieces of `chunk` bytes and collects what comes out;
// after a message of group 0 command 50 it asks for `body` trailing bytes.
std::vector<Unit> Decode(const Bytes& stream, size_t chunk, uint64_t body = 0, uint32_t maxLength = mirel::kMaxMessageLength)
{
    MessageDecoder d(kMagicAdminServer, &TestPlanner, nullptr, maxLength);
    std::vector<Unit> out;
    size_t pos = 0;
    while (pos < stream.size()) {
        const size_t n = std::min(chunk, stream.size() - pos);
        const uint8_t* p = stream.data() + pos;
        size_t left = n;
        while (left > 0) {
            // feed() may stop early to report an event, so the loop advances by what was used and
            // offers the rest again. One chunk can thus produce several units.
            const size_t used = d.feed(p, left);
            p += used;
            left -= used;
            switch (d.event()) {
            case Event::Message: {
                Bytes m(d.message().data(), d.message().data() + d.message().size());
                out.push_back({Event::Message, m});
                if (d.header().group() == 0 && d.header().command() == 50)
                    d.expectBody(body);
                break;
            }
            case Event::Body: {
                // Body pieces are merged so chunkings compare equal.
                if (!out.empty() && out.back().event == Event::Body)
                    out.back().bytes.insert(out.back().bytes.end(), d.bodyData(), d.bodyData() + d.bodySize());
                else
                    out.push_back({Event::Body, Bytes(d.bodyData(), d.bodyData() + d.bodySize())});
                break;
            }
            case Event::Error:
                out.push_back({Event::Error, {}, d.errorCode()});
                // After an error feed() uses no bytes, so without the return below this loop would
                // never finish while input is left.
                EXPECT_EQ(d.feed(p, left), 0u) << "an error is sticky";
                EXPECT_EQ(d.event(), Event::Error);
                return out;
            case Event::NeedMore:
                EXPECT_EQ(left, 0u) << "need more only when everything was used";
                break;
            }
        }
        pos += n;
    }
    return out;
}

}  // namespace

TEST(MessageDecoder, SameMessagesAtEveryChunkSize)
{
    const Bytes a = Message(0, 23, Pattern(300, 1));
    const Bytes b = Message(3, 2, {});
    const Bytes c = Message(2, 0, Pattern(100, 9));   // drained
    const Bytes d = Message(5, 0, Pattern(5000, 3));
    Bytes stream;
    for (const Bytes* m : {&a, &b, &c, &d})
        stream.insert(stream.end(), m->begin(), m->end());

    const std::vector<Unit> whole = Decode(stream, stream.size());
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[0].bytes, a);
    EXPECT_EQ(whole[1].bytes, b);
    // The unit is just the header, yet the 100 payload bytes must still be skipped, or the next
    // message would start in the wrong place.
    EXPECT_EQ(whole[2].bytes, Bytes(c.begin(), c.begin() + kPacketHeaderSize)) << "drained payload is not kept";
    EXPECT_EQ(whole[3].bytes, d);
    // Sizes 23, 24 and 25 end a piece just before, at and just after the end of the first 24-byte
    // header; 1 splits every field, and 4096 spans several messages.
    for (size_t chunk : {1, 2, 10, 23, 24, 25, 97, 4096}) {
        const std::vector<Unit> pieces = Decode(stream, chunk);
        ASSERT_EQ(pieces.size(), whole.size()) << "chunk " << chunk;
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(pieces[i].bytes, whole[i].bytes) << "chunk " << chunk << " unit " << i;
    }
}

TEST(MessageDecoder, KeepsOnlyThePlannedPrefix)
{
    const Bytes file = Message(1, 11, Pattern(60, 5), 201);
    const Bytes next = Message(0, 0, Pattern(4, 2));
    Bytes stream = file;
    stream.insert(stream.end(), next.begin(), next.end());
    for (size_t chunk : {1, 7, 1000}) {
        const std::vector<Unit> out = Decode(stream, chunk);
        ASSERT_EQ(out.size(), 2u);
        // Of the 60 payload bytes 48 are kept and 12 skipped. The intact second message shows that
        // the skipped ones were still counted.
        EXPECT_EQ(out[0].bytes, Bytes(file.begin(), file.begin() + kPacketHeaderSize + 48));
        EXPECT_EQ(out[1].bytes, next);
    }
}

TEST(MessageDecoder, StreamErrorsAreStickyAndAllocateNothing)
{
    struct Case {
        const char* name;
        Bytes stream;
        int code;
    } cases[] = {
        {"wrong magic", Header(3, 2, 0, 0, 0, kMagicEditorServer), mirel::kCodeWrongMagic},
        {"server shutdown", Header(3, 1, 0), 2},
        {"over the limit", Header(0, 0, static_cast<int32_t>(mirel::kMaxMessageLength + 1)),
         mirel::kCodeProtocolError},
        {"largest i32", Header(0, 23, INT32_MAX), mirel::kCodeProtocolError},
    };
    for (const Case& c : cases) {
        Bytes stream = c.stream;
        // A valid message follows the bad header, so a decoder that resumed after the error would
        // produce a second unit.
        const Bytes after = Message(3, 2, {});
        stream.insert(stream.end(), after.begin(), after.end());
        const std::vector<Unit> out = Decode(stream, 5);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].event, Event::Error) << c.name;
        EXPECT_EQ(out[0].error, c.code) << c.name;
    }
    // Nothing was reserved for the refused length.
    MessageDecoder d(kMagicAdminServer, &TestPlanner, nullptr);
    const Bytes h = Header(0, 0, static_cast<int32_t>(mirel::kMaxMessageLength + 1));
    d.feed(h.data(), h.size());
    // The refused header announces more than the limit, so a small capacity shows that the length
    // was checked before room was made for it.
    EXPECT_LE(d.message().capacity(), 4096u);
    d.reset();
    const Bytes ok = Message(3, 2, {});
    d.feed(ok.data(), ok.size());
    EXPECT_EQ(d.event(), Event::Message) << "reset clears the error";
}

TEST(MessageDecoder, NegativeLengthMeansNoPayload)
{
    // A length of -5 counts as zero: the next header starts at byte 24, and both messages come
    // out.
    Bytes stream = Header(0, 0, -5);
    const Bytes next = Message(3, 2, {});
    stream.insert(stream.end(), next.begin(), next.end());
    const std::vector<Unit> out = Decode(stream, 3);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes.size(), kPacketHeaderSize);
    EXPECT_EQ(out[1].bytes, next);
}

TEST(MessageDecoder, TrailingBodyIsHandedOutNotBuffered)
{
    // The reply is 24 + 36 = 60 bytes, and its header does not count the 10000 that follow; the
    // decoder learns of them through expectBody(). With 4096-byte chunks the first holds the reply
    // and 4036 body bytes, while 20000 exceeds the whole 10084-byte stream.
    Bytes payload(36, 0);
    const Bytes body = Pattern(10000, 4);
    const Bytes reply = Message(0, 50, payload);
    const Bytes next = Message(3, 2, {});
    Bytes stream = reply;
    stream.insert(stream.end(), body.begin(), body.end());
    stream.insert(stream.end(), next.begin(), next.end());
    for (size_t chunk : {1, 100, 4096, 20000}) {
        const std::vector<Unit> out = Decode(stream, chunk, body.size());
        ASSERT_EQ(out.size(), 3u) << chunk;
        EXPECT_EQ(out[0].bytes, reply);
        EXPECT_EQ(out[1].event, Event::Body);
        EXPECT_EQ(out[1].bytes, body);
        EXPECT_EQ(out[2].bytes, next);
    }
}

TEST(MessageDecoder, AtBoundaryOnlyBetweenMessages)
{
    MessageDecoder d(kMagicAdminServer, &TestPlanner, nullptr);
    EXPECT_TRUE(d.atBoundary());
    const Bytes m = Message(0, 0, Pattern(10, 1));
    d.feed(m.data(), 5);
    EXPECT_FALSE(d.atBoundary());
    // The message is 34 bytes long. Five bytes stop inside the header, 24 more reach byte 29 with
    // five payload bytes still due, and the last feed completes it.
    d.feed(m.data() + 5, 24);
    EXPECT_FALSE(d.atBoundary()) << "inside the payload";
    d.feed(m.data() + 29, m.size() - 29);
    EXPECT_EQ(d.event(), Event::Message);
    EXPECT_TRUE(d.atBoundary());
}

TEST(MessageDecoder, RoomGrowsWithTheBytesNotWithTheAnnouncement)
{
    MessageDecoder d(kMagicAdminServer, &TestPlanner, nullptr);
    // This length is within the limit, so the decoder accepts it and waits. The bounds below check
    // that memory follows the bytes received.
    const Bytes h = Header(0, 23, 200 * 1024 * 1024);
    d.feed(h.data(), h.size());
    EXPECT_EQ(d.event(), Event::NeedMore);
    EXPECT_LE(d.message().capacity(), 2u * 1024u * 1024u) << "a 200 MiB announcement reserves little";
    const Bytes piece(3 * 1024 * 1024, 7);
    d.feed(piece.data(), piece.size());
    // About 3 MiB has arrived, so 8 MiB leaves slack for a buffer that grows in steps, yet stays
    // far below the announced 200 MiB.
    EXPECT_LE(d.message().capacity(), 8u * 1024u * 1024u);
    EXPECT_EQ(d.message().size(), kPacketHeaderSize + piece.size());
}
