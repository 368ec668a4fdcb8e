// The answer readers every role shares and the table of connection codes,
// fed byte literals: no socket.
#include "connectioncodes.h"
#include "sharedanswers.h"
#include "wire_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using mirel_test::Bytes;

// A log-in answer's header (the readers look at no group) whose length
// field is the payload's plus lengthDelta.
Bytes Message(const Bytes& payload, int64_t lengthDelta = 0)
{
    // The sum is made in signed 64 bits so that a negative delta works on the unsigned size. With
    // 8 payload bytes and a delta of 1 the header promises 9 bytes while 8 follow.
    return mirel_test::Concat(
        {mirel_test::Header(5, 0, static_cast<int32_t>(static_cast<int64_t>(payload.size()) + lengthDelta)), payload});
}

// Writes x in the host's byte order and grows v when it ends before off + 4. A caller that tests a
// short payload must therefore check the size first, or the case stops being short.
void PutU32(Bytes& v, size_t off, uint32_t x)
{
    if (v.size() < off + 4)
        v.resize(off + 4);
    std::memcpy(v.data() + off, &x, 4);
}

// The message as a session hands it over; kept alive for the readers.
std::vector<std::unique_ptr<CMIRELBuffer>> g_messages;

// The reader gets a plain pointer to a buffer that g_messages owns. Growth of the vector moves the
// owning pointers, not the buffers, so readers from earlier calls stay valid.
mirel::ReplyReader Read(const std::vector<uint8_t>& m)
{
    g_messages.push_back(std::make_unique<CMIRELBuffer>());
    g_messages.back()->push(m.data(), static_cast<uint32_t>(m.size()));
    return mirel::ReplyReader(g_messages.back().get());
}

TEST(SharedAnswers, LoginOffsetsComeFromTheEchoAndAreBounded)
{
    using mirel::LoginRead;
    constexpr uint64_t kState = 12;   // the admin server's state record after the rights
    // The payload is 12 fixed bytes with the two echo lengths at 4 and 8, the echo, a 4-byte
    // result and 732 bytes of permissions. Lengths 6 and 10 put the result at 28 and the
    // permissions at 32. With both lengths 0xFFFFFFFF, a 32-bit sum 12 + ulen + plen would wrap to
    // 10 and look in range, so that row must end as Truncated.
    struct Case {
        uint32_t ulen, plen;
        size_t size;
        uint64_t tail;
        LoginRead read;
    } cases[] = {
        {6, 10, 12 + 16 + 4 + 732, 0, LoginRead::Ok},
        {6, 10, 12 + 16 + 4 + 731, 0, LoginRead::Truncated},
        {6, 10, 12 + 16 + 4 + 733, 0, LoginRead::Ok},
        {6, 10, 12 + 16 + 4 + 732, kState, LoginRead::Truncated},
        {6, 10, 12 + 16 + 4 + 732 + kState, kState, LoginRead::Ok},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 12 + 16 + 4 + 732, 0, LoginRead::Truncated},
        {0, 0, 12, 0, LoginRead::Truncated},
        {0, 0, 11, 0, LoginRead::NoEcho},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p(c.size);
        // Without this check PutU32 would grow the 11-byte case to 12, and NoEcho could no longer
        // be seen.
        if (c.size >= 12) {
            PutU32(p, 4, c.ulen);
            PutU32(p, 8, c.plen);
        }
        if (c.size >= 12 + 16 + 4)
            PutU32(p, 12 + 16, 77);
        const mirel::ReplyReader r = Read(Message(p));
        mirel::LoginAnswer a;
        EXPECT_EQ(mirel::ReadLoginAnswer(r, c.tail, a), c.read) << c.size << " tail " << c.tail;
        if (c.read == LoginRead::Ok) {
            EXPECT_EQ(a.result, 77u);
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(a.permission), r.payload + 32);
            // The tail starts right after the permissions, at 764, also in the 733 case: a surplus
            // byte does not move it.
            EXPECT_EQ(a.tailOffset, 32u + 732u);
        } else {
            EXPECT_EQ(a.permission, nullptr);
        }
    }
}

TEST(SharedAnswers, PtcStateOnlyFromAWholeAnswerOfItsSize)
{
    // The state is the 8 bytes after the echo, and the size must match exactly: behind a 40-byte
    // echo, 48 is read while 40 and 49 give code 7. The row with delta 1 has the right size but a
    // header that promises one byte more.
    struct Case {
        size_t echo, size;
        int64_t delta;
        uint32_t code;
    } cases[] = {
        {0, 8, 0, 0}, {0, 4, 0, 7}, {0, 9, 0, 7}, {0, 8, 1, 7}, {0, 0, 0, 7},
        {40, 48, 0, 0}, {40, 40, 0, 7}, {40, 8, 0, 7}, {40, 49, 0, 7},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p(c.size);
        // The rows 0+9, 40+49 and delta 1 carry this byte too, yet expect editMode 0: a refused
        // answer must not let its payload through.
        if (c.size >= c.echo + 5)
            p[c.echo + 4] = 1;   // edit mode
        const _PTC_MODE_STATE st = mirel::ReadPtcState(Read(Message(p, c.delta)), c.echo);
        EXPECT_EQ(st.code, c.code) << c.echo << "+" << c.size;
        EXPECT_EQ(st.editMode, c.code == 0 ? 1 : 0) << c.echo << "+" << c.size;
    }
    EXPECT_EQ(kPtcNoState, 7u);
}

TEST(SharedAnswers, UnitBlockAndItsSwitch)
{
    std::vector<uint8_t> p(44);
    PutU32(p, 16, 7);     // type
    PutU32(p, 20, 12);    // number
    // The value 3 also sets bit 1, so a comparison with 1 instead of a test of bit 0 would fail
    // here.
    PutU32(p, 24, 3);     // value1: bit 0 is "on"
    PutU32(p, 28, 0x19);  // value2: the base
    _CurUnitRequest b;
    ASSERT_TRUE(Read(Message(p)).Copy(0, b));
    const mirel::UnitSwitch u = mirel::UnitSwitchOf(b);
    EXPECT_EQ(u.unitType, 7u);
    EXPECT_EQ(u.unitNumber, 12u);
    EXPECT_EQ(u.base, 0x19u);
    EXPECT_TRUE(u.on);
    // One byte less than the record's 44 and Copy must refuse.
    p.resize(43);
    EXPECT_FALSE(Read(Message(p)).Copy(0, b));
}

TEST(SharedAnswers, RecordsAfterAHeadAreTheWholeOnesThatArrived)
{
    // The count is (size - head) / record, rounded down: the last row leaves 1991 bytes after the
    // head, which is 2 records and 663 bytes over. At 267 the head itself is incomplete, and an
    // unsigned subtraction would wrap to a huge count.
    struct Case {
        size_t size;
        uint64_t head, record, count;
    } cases[] = {
        {0, 0, 12, 0}, {11, 0, 12, 0}, {12, 0, 12, 1}, {36, 0, 12, 3},
        {267, 268, 664, 0}, {268, 268, 664, 0}, {931, 268, 664, 0}, {932, 268, 664, 1}, {268 + 2 * 664 + 663, 268, 664, 2},
    };
    for (const Case& c : cases) {
        const mirel::ReplyReader r = Read(Message(Bytes(c.size)));
        const mirel::RecordRun run = mirel::RecordsAfter(r, c.head, c.record);
        EXPECT_EQ(run.count, c.count) << c.size << " after " << c.head;
        // Without a whole record first is null, even when the head arrived complete, as at 268.
        EXPECT_EQ(run.first, c.count ? r.payload + c.head : nullptr) << c.size << " after " << c.head;
    }
}

TEST(SharedAnswers, WholeRecordsOrNone)
{
    EXPECT_EQ(mirel::WholeRecords(0, 24), 0);
    EXPECT_EQ(mirel::WholeRecords(48, 24), 2);
    // 50 bytes are two records and 2 bytes over, which gives -1, so an uneven length stays
    // distinct from the valid count 0.
    EXPECT_EQ(mirel::WholeRecords(50, 24), -1);
    // The count may exceed an int and must come back unclipped in 64 bits; ClampCount is the
    // separate step that brings it down to INT32_MAX.
    EXPECT_EQ(mirel::WholeRecords(uint64_t(INT32_MAX) * 24 + 24, 24), int64_t(INT32_MAX) + 1);
    EXPECT_EQ(mirel::ClampCount(uint64_t(INT32_MAX) + 1), INT32_MAX);
}

TEST(ConnectionCodes, EachCodeHasOneNameAndItsText)
{
    struct Case {
        int code;
        const char* name;
        const char* text;
    } cases[] = {
        {mirel::kCodeConnected, "kCodeConnected", "Were connected to the server."},
        {mirel::kCodeProtocolError, "kCodeProtocolError", "Error of the protocol of an exchange"},
        {mirel::kCodeDeniedDuringUpdate, "kCodeDeniedDuringUpdate",
         "The request is denied. There is a process of updating of a configuration"},
        {mirel::kCodeNoPermission, "kCodeNoPermission", "Do not permission. The server has broken off connection"},
        {mirel::kCodeThreadEnded, "kCodeThreadEnded", nullptr},
        {mirel::kCodeWaitFailed, "kCodeWaitFailed", nullptr},
        {mirel::kCodeWrongMagic, "kCodeWrongMagic", nullptr},
        {12345, nullptr, nullptr},
    };
    // Null is turned into "(none)" before the comparison, because building a std::string from a
    // null pointer is undefined.
    for (const Case& c : cases) {
        const char* name = mirel::ConnectionCodeName(c.code);
        const char* text = mirel::ConnectionCodeText(c.code);
        EXPECT_EQ(name ? std::string(name) : std::string("(none)"), c.name ? c.name : "(none)") << c.code;
        EXPECT_EQ(text ? std::string(text) : std::string("(none)"), c.text ? c.text : "(none)") << c.code;
    }
    char buffer[64];
    EXPECT_STREQ(mirel::ConnectionEventText(mirel::kCodeBroken, buffer, sizeof buffer),
                 "The server has broken off connection");
    EXPECT_STREQ(mirel::ConnectionEventText(mirel::kCodeWriteFailed, buffer, sizeof buffer),
                 "Rupture of connection. Code = 8001");
    EXPECT_EQ(mirel::ServerStatusEvent(123), mirel::kCodeNoPermission);
    EXPECT_EQ(mirel::ServerStatusEvent(121), mirel::kCodeProtocolError);
}

}  // namespace
