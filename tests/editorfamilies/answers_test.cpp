// Answer rows and their shapes, fed messages of exact sizes (each in its own
// heap block, so a read past the end is caught by the address sanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "familyanswers.h"

using namespace mirel::families;

namespace {

constexpr Handler O = Handler::Open;
constexpr Handler R = Handler::Record;
// Stands for a null pointer in the expected offsets. No pointer into a message can give -1, so it
// is never mistaken for a real place.
constexpr int64_t kNull = -1;

// A message of exactly size bytes: zeros, then the given words wherever they fit.
struct Message {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size;
    // The trailing parentheses zero the block. A size of 0 still allocates one byte, so the
    // pointer is not null; tests that want a missing message pass nullptr themselves.
    Message(uint64_t n, const std::vector<std::pair<uint64_t, uint32_t>>& words) : bytes(new uint8_t[n ? n : 1]()), size(n)
    {
        // A word that would cross the end is left out whole, which lets one list of words serve
        // several sizes. In the 344-byte remote systems case the word at 340 is written at 344 and
        // 345 bytes but not at 343.
        for (const auto& [off, v] : words)
            if (off + 4 <= n)
                std::memcpy(bytes.get() + off, &v, 4);
    }
    // Turns an answer's pointer into its distance from the message start, so expectations can be
    // written as plain numbers although each run has its own heap block.
    int64_t Off(const uint8_t* p) const { return p ? p - bytes.get() : kNull; }
};

// What one size gives.
struct Outcome {
    // The one field without a default: Outcome o{0} therefore means success with zero counts, no
    // pointers and length 0.
    uint32_t status;
    uint32_t count0 = 0, count1 = 0;
    int64_t list0 = kNull, list1 = kNull, record0 = kNull;
    uint32_t length = 0;
};

struct Case {
    const char* name;
    uint32_t type;
    Handler handler;
    uint32_t step;
    uint64_t size;  // the exact size
    std::vector<std::pair<uint64_t, uint32_t>> words;
    Outcome shorter, exact, longer;
    // Kept as the last field with a default, so that just the rows that depend on the mode need to
    // give it.
    uint32_t mode = 0;
};

void Check(const Case& c, uint64_t size, const Outcome& want)
{
    SCOPED_TRACE(testing::Message() << c.name << " at " << size << " bytes");
    Message m(size, c.words);
    const DecodedAnswer a = DecodeAnswer(c.type, c.handler, c.step, m.bytes.get(), m.size, c.mode);
    // A message of the wrong size is still delivered, with an error status, so this holds for the
    // kWrong rows as well.
    ASSERT_EQ(a.verdict, Verdict::Deliver);
    EXPECT_EQ(a.status, want.status);
    EXPECT_EQ(a.count[0], want.count0);
    EXPECT_EQ(a.count[1], want.count1);
    EXPECT_EQ(m.Off(a.list[0]), want.list0);
    EXPECT_EQ(m.Off(a.list[1]), want.list1);
    EXPECT_EQ(m.Off(a.record[0]), want.record0);
    EXPECT_EQ(a.length, want.length);
}

// Runs each case one byte short, exact and one byte long. The three outcomes together show whether
// a row needs an exact size, a minimum, or takes whatever comes.
void RunTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Check(c, c.size - 1, c.shorter);
        Check(c, c.size, c.exact);
        Check(c, c.size + 1, c.longer);
    }
}

// Besides the status, this expects zero counts, null pointers and a length of 0, so a wrong size
// must not leave half-filled results.
const Outcome kWrong{kStatusWrongSize};

Outcome Rec(int64_t record0, uint32_t length) { Outcome o{0}; o.record0 = record0; o.length = length; return o; }
// With n of 0 the place is ignored and null is expected: an empty list must not point at the bytes
// that follow it.
Outcome List(uint32_t n, int64_t at, uint32_t length) { Outcome o{0}; o.count0 = n; o.list0 = n ? at : kNull; o.length = length; return o; }
// Unlike List, this applies no rule for empty lists, so a caller expecting no second list has to
// pass kNull.
Outcome With(Outcome o, uint32_t n1, int64_t at1) { o.count1 = n1; o.list1 = at1; return o; }
Outcome Head(Outcome o, int64_t record0) { o.record0 = record0; return o; }

}  // namespace

// Data starts at 72 and length counts from there, so 772 bytes give a 700-byte record. Apart from
// the last row, a byte too many is refused as firmly as a byte too few.
TEST(FamilyAnswers, FixedRecords)
{
    RunTable({
        {"definition", 121, O, 11, 772, {}, kWrong, Rec(72, 700), kWrong},
        {"sound in two records", 121, O, 10, 20000, {}, kWrong, Rec(72, 19928), kWrong},
        {"server property", 115, O, 2, 564, {}, kWrong, Rec(72, 492), kWrong},
        {"SIP property", 104, O, 15, 572, {}, kWrong, Rec(72, 500), kWrong},
        {"controller property acknowledged with its data", 120, R, 3, 2704, {}, kWrong, Rec(72, 2632), kWrong},
        {"radio properties", 120, O, 25, 88, {}, kWrong, Rec(72, 16), kWrong},
        // two words, then the record; longer answers are fine
        {"one sound message", 121, O, 28, 600, {{72, 1}, {76, 5}}, kWrong, Rec(80, 528), Rec(80, 529)},
    });
}

TEST(FamilyAnswers, FixedRecordDetails)
{
    Message sound(20000, {});
    DecodedAnswer a = DecodeAnswer(121, O, 10, sound.bytes.get(), sound.size, 0);
    // The second record follows the first directly, 1384 bytes later, so the two sizes have to
    // stay in step with each other.
    EXPECT_EQ(sound.Off(a.record[1]), 72 + 1384);
    // The step reported need not be the one decoded: 10 is handed on as 11 here, and 2 as 3 for
    // type 115 below.
    EXPECT_EQ(a.step, 11u);
    Message server(564, {});
    EXPECT_EQ(DecodeAnswer(115, O, 2, server.bytes.get(), server.size, 0).step, 3u);
    Message messages(600, {{72, 1}, {76, 5}});
    // Step 27 is used here and step 28 in the table above; the words at 72 and 76 come back as
    // value[0] and value[1].
    a = DecodeAnswer(121, O, 27, messages.bytes.get(), messages.size, 0);
    EXPECT_EQ(a.value[0], 1u);
    EXPECT_EQ(a.value[1], 5u);
}

// No count is sent for these arrays; it is the number of whole records in the bytes present.
// Arrangement records are 1080 bytes, so 2160 bytes give two and 2159 give one.
TEST(FamilyAnswers, Arrays)
{
    // The meaning of length differs by row. For the arrangement it is the number of records, while
    // for the others it is the bytes after 72. Phone lines have a 28-byte head, which is handed
    // out even when no 1084-byte record follows, so 28 + 1084 = 1112. Radio groups have a 4-byte
    // head and records of 252 bytes.
    RunTable({
        {"arrangement", 121, O, 12, 72 + 2160, {}, List(1, 72, 1), List(2, 72, 2), List(2, 72, 2)},
        {"empty arrangement", 121, O, 12, 72, {}, kWrong, List(0, 0, 0), List(0, 0, 0)},
        {"phone lines", 121, O, 21, 72 + 28 + 1084, {}, Head(List(0, 0, 1111), 72), Head(List(1, 100, 1112), 72),
         Head(List(1, 100, 1113), 72)},
        // fewer than 28 data bytes hold no phone-line record at all
        {"phone lines head only", 121, O, 21, 100, {}, kWrong, Head(List(0, 0, 28), 72), Head(List(0, 0, 29), 72)},
        {"radio groups", 120, O, 9, 76 + 504, {}, List(1, 76, 507), List(2, 76, 508), List(2, 76, 509)},
        {"radio groups empty", 120, O, 9, 76, {}, kWrong, List(0, 0, 4), List(0, 0, 5)},
        {"sub-workstations", 121, O, 26, 320, {}, List(0, 0, 247), List(1, 72, 248), List(1, 72, 249)},
    });
}

// Here the count is in the message and the size must cover it; extra bytes are accepted, missing
// ones are not. The item sizes follow from the cases: two folder systems from 80 to 600 are 260
// bytes each, and two QSIG abonents from 76 to 164 are 44 each.
TEST(FamilyAnswers, CountedLists)
{
    const Outcome systems = With(List(1, 80, 272), 0, kNull);
    Outcome systemsLonger = With(List(1, 80, 273), 0, kNull);
    const Outcome noSystems = With(List(0, 0, 12), 0, kNull);
    const Outcome noSystemsLonger = With(List(0, 0, 13), 0, kNull);
    // The second list's place depends on the first. A 500-byte record at 72 is followed by a count
    // at 572 and one 44-byte item at 576; the second count is then at 620 and its two single bytes
    // at 624, ending at 626. Length is 626 - 72 = 554.
    const Outcome full = Head(With(List(1, 576, 554), 2, 624), 72);
    const Outcome fullLonger = Head(With(List(1, 576, 555), 2, 624), 72);
    // The remote systems row also has a word after its list: at 340 after one item of 260 bytes,
    // at 80 after none. Length counts from 72 in most of these rows, but from 76 for the internal
    // abonents and for no stations, so an empty list there gives 0 and not 4.
    RunTable({
        {"remote systems", 104, O, 3, 344, {{72, 5}, {76, 1}, {340, 0}}, kWrong, systems, systemsLonger},
        {"no remote systems", 104, O, 3, 84, {{72, 5}, {76, 0}, {80, 0}}, kWrong, noSystems, noSystemsLonger},
        // first word, count, the type bytes from 80: at least 80 bytes
        {"legal controller types", 112, O, 4, 83, {{72, 9}, {76, 3}}, kWrong, List(3, 80, 11), List(3, 80, 12)},
        {"no legal controller types", 112, O, 4, 80, {{76, 0}}, kWrong, List(0, 0, 8), List(0, 0, 9)},
        {"folder systems", 103, O, 2, 600, {{72, 2}}, kWrong, List(2, 80, 528), List(2, 80, 529)},
        {"internal abonents", 120, O, 17, 79, {{72, 3}}, kWrong, List(3, 76, 3), List(3, 76, 4)},
        {"QSIG full configuration", 104, O, 11, 626, {{572, 1}, {620, 2}}, kWrong, full, fullLonger},
        {"configuration", 104, O, 17, 580, {{572, 4}}, kWrong, Head(List(4, 576, 508), 72),
         Head(List(4, 576, 509), 72)},
        {"QSIG abonents", 104, O, 9, 164, {{72, 2}}, kWrong, List(2, 76, 92), List(2, 76, 93)},
        {"no stations", 118, O, 5, 76, {{72, 0}}, kWrong, List(0, 0, 0), List(0, 0, 1)},
    });
}

TEST(FamilyAnswers, CountedListDetails)
{
    Message m(344, {{72, 5}, {76, 1}, {340, 0}});
    DecodedAnswer a = DecodeAnswer(104, O, 3, m.bytes.get(), m.size, 0);
    EXPECT_EQ(a.value[0], 5u);
    Message types(80, {{64, 7}, {72, 9}});
    a = DecodeAnswer(112, O, 4, types.bytes.get(), types.size, 0);
    // The second value comes from offset 64, ahead of the data at 72, and not from the answer's
    // own first word, which is 9.
    EXPECT_EQ(a.value[1], 7u) << "the selector echoed in the address";
    // a count no message of this size can hold
    Message huge(344, {{76, 0xFFFFFFFF}});
    EXPECT_EQ(DecodeAnswer(104, O, 3, huge.bytes.get(), huge.size, 0).status, kStatusWrongSize);
}

// Both counts are normally read at 64 and 68, before the data, and the second list starts where
// the first one ends. For groups and items that is 72 + 496 = 568, and one item of 660 bytes ends
// the message at 1228.
TEST(FamilyAnswers, TwoLists)
{
    // Type 122 has at most one group record: the word at 64 is 7, yet one record is expected,
    // followed by two items of 660 bytes, 568 + 1320 = 1888. When that word is 0, the 5 at 68 is
    // ignored and both lists are empty.
    const Outcome members = With(List(1, 72, 1816), 2, 568);
    // The mode decides where the phone list lies. In edit mode (1) a 640-byte record comes first,
    // with the counts at 712 and 716 and the list at 720; in view mode (0) the counts are at 72
    // and 76 and the list is at 80. Either way one 488-byte entry ends the message, at 1208 or
    // 568.
    Outcome phoneEdit = List(1, 720, 1136);
    phoneEdit.record0 = 72;
    Outcome phoneEditLonger = List(1, 720, 1137);
    phoneEditLonger.record0 = 72;
    RunTable({
        {"directories", 99, O, 2, 72 + 976, {{64, 2}, {68, 0}}, kWrong, List(2, 72, 976), List(2, 72, 977)},
        {"directory with phones", 118, O, 4, 563, {{64, 1}, {68, 3}}, kWrong, With(List(1, 72, 491), 3, 560),
         With(List(1, 72, 492), 3, 560)},
        {"groups and items", 108, O, 2, 1228, {{64, 1}, {68, 1}}, kWrong, With(List(1, 72, 1156), 1, 568),
         With(List(1, 72, 1157), 1, 568)},
        {"group members", 122, O, 3, 1888, {{64, 7}, {68, 2}}, kWrong, members, With(List(1, 72, 1817), 2, 568)},
        {"no group record, no items", 122, O, 3, 72, {{64, 0}, {68, 5}}, kWrong, List(0, 0, 0), List(0, 0, 1)},
        {"assigned abonents", 120, O, 18, 90, {{64, 2}, {68, 10}}, kWrong, With(List(2, 72, 18), 10, 80),
         With(List(2, 72, 19), 10, 80)},
        {"changed phone list in edit mode", 118, R, 6, 1208, {{712, 1}, {716, 0}}, kWrong, phoneEdit,
         phoneEditLonger, 1},
        {"changed phone list in view mode", 118, R, 9, 568, {{72, 1}, {76, 0}}, kWrong, List(1, 80, 496),
         List(1, 80, 497), 0},
    });
}

// The same 1208 bytes are accepted with mode 1 in the table above, so it is the mode of 2 that
// causes the refusal here.
TEST(FamilyAnswers, ModeOtherThanViewOrEditMovesNothing)
{
    Message m(1208, {{712, 1}});
    EXPECT_EQ(DecodeAnswer(118, R, 6, m.bytes.get(), m.size, 2).status, kStatusWrongSize);
}

// A leading word at 72 is counted in length, but the list starts after it at 76. So 80 bytes give
// length 8 with four bytes in the list, and 76 bytes give length 4 with a null list. The QSIG row
// has no such word: its list starts at 72, and 72 bytes are a valid empty answer.
TEST(FamilyAnswers, ValueAndTail)
{
    Outcome typesExact{0};
    typesExact.list0 = 76;
    typesExact.length = 8;
    Outcome typesShort = typesExact;
    typesShort.length = 7;
    Outcome typesLong = typesExact;
    typesLong.length = 9;
    Outcome none{0};
    Outcome some{0};
    some.list0 = 72;
    some.length = 1;
    Outcome bare{0};
    bare.length = 4;
    Outcome bareLonger{0};
    bareLonger.list0 = 76;
    bareLonger.length = 5;
    // With 0xFFFFFFFF in the leading word no list is handed out although bytes follow it, and
    // length still reports them.
    Outcome negative{0};
    negative.length = 8;
    Outcome negativeShort = negative, negativeLong = negative;
    negativeShort.length = 7;
    negativeLong.length = 9;
    RunTable({
        {"legal types", 120, O, 6, 80, {{72, 9}}, typesShort, typesExact, typesLong},
        {"legal types without bytes", 120, O, 6, 76, {{72, 9}}, kWrong, bare, bareLonger},
        {"QSIG configuration", 104, O, 10, 72, {}, kWrong, none, some},
        {"left a radio group", 120, R, 12, 80, {{72, 0xFFFFFFFF}}, negativeShort, negative, negativeLong},
    });
}

// File data may have any size, so one byte less or more just changes length: 80 - 72 = 8, then 7
// and 9. At exactly 72 the length is 0 and the list is null.
TEST(FamilyAnswers, FileAnswersCountTheDataAfterTheAddress)
{
    Outcome exact{0};
    exact.list0 = 72;
    exact.length = 8;
    Outcome shorter = exact, longer = exact;
    shorter.length = 7;
    longer.length = 9;
    RunTable({
        {"workstation file", 121, O, 23, 80, {}, shorter, exact, longer},
        {"controller file sent", 120, R, 8, 80, {}, shorter, exact, longer},
        {"gateway file", 104, O, 12, 80, {}, shorter, exact, longer},
    });
    Message m(72, {});
    const DecodedAnswer a = DecodeAnswer(112, O, 5, m.bytes.get(), m.size, 0);
    EXPECT_EQ(a.length, 0u);
    EXPECT_EQ(a.list[0], nullptr);
}

// The result word is at 68. The commit rows pass it on as the status, while a save reports 0 even
// though the message says 5. Commits need exactly 72 bytes, except the server's, which may be
// longer, as the saves may.
TEST(FamilyAnswers, Acknowledgements)
{
    struct Row {
        const char* name;
        uint32_t type, step;
        uint32_t result;
        uint32_t shorter, exact, longer;  // statuses at 71, 72, 73 bytes
    } rows[] = {
        {"workstation commit", 121, 25, 5, kStatusWrongSize, 5, kStatusWrongSize},
        {"controller commit", 120, 22, 0, kStatusWrongSize, 0, kStatusWrongSize},
        {"server commit may be longer", 115, 6, 9, kStatusWrongSize, 9, 9},
        {"workstation save", 121, 14, 5, kStatusWrongSize, 0, 0},
        {"phone library stations save", 118, 5, 0, kStatusWrongSize, 0, 0},
        {"gateway commit", 104, 14, 3, kStatusWrongSize, 3, kStatusWrongSize},
    };
    for (const Row& r : rows) {
        for (uint64_t size : {71u, 72u, 73u}) {
            SCOPED_TRACE(testing::Message() << r.name << " at " << size);
            Message m(size, {{68, r.result}});
            const DecodedAnswer a = DecodeAnswer(r.type, R, r.step, m.bytes.get(), m.size, 0);
            EXPECT_EQ(a.status, size == 71 ? r.shorter : size == 72 ? r.exact : r.longer);
            // Acknowledgements report the whole message size, not the bytes after 72, and do so
            // even when the size is refused.
            EXPECT_EQ(a.length, size);
        }
        const DecodedAnswer none = DecodeAnswer(r.type, R, r.step, nullptr, 0, 0);
        EXPECT_EQ(none.status, kStatusNoMessage) << r.name;
    }
    Message m(72, {});
    EXPECT_EQ(DecodeAnswer(118, R, 5, m.bytes.get(), m.size, 0).step, 4u);
}

// The step alone picks the slot, so the right receiver hears of a failure too: a missing message
// and a 60-byte one arrive at the same slot as a good one, with a different status. Several steps
// may share a slot, as 8 and 10 do.
TEST(FamilyAnswers, GatewayAcknowledgementsGoToTheKindThatWasSaved)
{
    const std::pair<uint32_t, Slot> routes[] = {
        {2, Slot::TCPAcknowledged},  {8, Slot::QSIGAcknowledged}, {10, Slot::QSIGAcknowledged},
        {15, Slot::SIPAcknowledged}, {16, Slot::IAX2Acknowledged}, {14, Slot::DGAcknowledged},
        {18, Slot::DGAcknowledged},  {20, Slot::DGAcknowledged},
    };
    for (const auto& [step, slot] : routes) {
        for (uint64_t size : {0u, 60u, 72u}) {
            Message m(size, {});
            const DecodedAnswer a = DecodeAnswer(104, R, step, size ? m.bytes.get() : nullptr, size, 0);
            ASSERT_NE(a.row, nullptr);
            EXPECT_EQ(a.row->slot, slot) << "step " << step << " size " << size;
            EXPECT_EQ(a.status, size == 0 ? kStatusNoMessage : size < 72 ? kStatusWrongSize : 0u);
        }
    }
}

TEST(FamilyAnswers, CocPropertyBodyIsKnownOrTheConnectionEnds)
{
    auto decode = [](uint64_t size, uint32_t t1, uint32_t t2) {
        Message m(size, {{4172, t1}, {4176, t2}});
        // The message is freed when the lambda returns, so the checks below may read the answer's
        // numbers but must not follow its pointers.
        return DecodeAnswer(112, O, 2, m.bytes.get(), m.size, 0);
    };
    DecodedAnswer a = decode(4180, 5, 0);
    EXPECT_EQ(a.verdict, Verdict::Deliver);
    // The body size is the sum of the words at 4172 and 4176, the last eight bytes of the fixed
    // 4180. Since a message of another size, or a sum above kMaxTrailingBody, leaves no usable
    // body size, the verdict ends the connection instead of delivering an error; the limit itself
    // is still accepted.
    EXPECT_EQ(a.body, 5u);
    EXPECT_EQ(a.step, 3u);
    EXPECT_EQ(a.length, 4108u);
    EXPECT_EQ(a.next, 12u);
    EXPECT_EQ(decode(4179, 5, 0).verdict, Verdict::EndConnection);
    EXPECT_EQ(decode(4181, 5, 0).verdict, Verdict::EndConnection);
    EXPECT_EQ(decode(4180, 0xFFFFFFFF, 0xFFFFFFFF).verdict, Verdict::EndConnection);
    EXPECT_EQ(decode(4180, uint32_t(kMaxTrailingBody), 0).body, kMaxTrailingBody);
    EXPECT_EQ(DecodeAnswer(112, O, 2, nullptr, 0, 0).status, kStatusNoMessage);
}

// The type and part are read from offsets 56 and 60 of the message itself. The body is announced
// for command 6, type 112, part 2 alone, and is 3 + 4 = 7 bytes. That combination with a wrong
// size is a protocol error; the other rows, including a message too short to hold the address,
// return 0 with no body.
TEST(FamilyAnswers, TrailingBodyGoesByTheAnswersOwnAddress)
{
    struct Row {
        const char* name;
        unsigned command;
        uint32_t type, part;
        uint64_t size;
        int code;
        uint64_t bytes;
    } rows[] = {
        {"COC property", 6, 112, 2, 4180, 0, 7},
        {"COC property of another size", 6, 112, 2, 4181, mirel::kCodeProtocolError, 0},
        {"COC property cut short", 6, 112, 2, 4179, mirel::kCodeProtocolError, 0},
        {"another COC part", 6, 112, 4, 4180, 0, 0},
        {"a workstation part", 6, 121, 2, 4180, 0, 0},
        {"a save answer", 7, 112, 2, 4180, 0, 0},
        {"too short for an address", 6, 112, 2, 60, 0, 0},
    };
    for (const Row& r : rows) {
        Message m(r.size, {{56, r.type}, {60, r.part}, {4172, 3}, {4176, 4}});
        // The starting value of 99 shows that bytes is written on every path, errors included.
        uint64_t bytes = 99;
        EXPECT_EQ(TrailingBody(r.command, m.bytes.get(), m.size, &bytes), r.code) << r.name;
        EXPECT_EQ(bytes, r.bytes) << r.name;
    }
}

// Three results have to be kept apart: Unknown means no row matched, Accept is a row that hands
// nothing to a slot, and Deliver is a row that does. The same step may be known to one handler and
// not to the other, so both are part of the key.
TEST(FamilyAnswers, StepsWithoutARowAreUnknown)
{
    const std::tuple<uint32_t, Handler, uint32_t, Verdict> rows[] = {
        {121, O, 3, Verdict::Accept},   {121, R, 9, Verdict::Unknown},  {121, R, 26, Verdict::Unknown},
        {99, R, 2, Verdict::Unknown},   {103, R, 2, Verdict::Unknown},  {104, O, 4, Verdict::Unknown},
        {104, O, 14, Verdict::Unknown}, {112, O, 3, Verdict::Unknown},  {122, O, 5, Verdict::Accept},
        {120, R, 21, Verdict::Accept},  {118, R, 0, Verdict::Unknown},  {119, O, 2, Verdict::Unknown},
        {121, O, 0, Verdict::Deliver},
    };
    Message m(72, {});
    for (const auto& [type, handler, step, verdict] : rows)
        EXPECT_EQ(DecodeAnswer(type, handler, step, m.bytes.get(), m.size, 0).verdict, verdict)
            << type << " step " << step;
}

// The next step may be the same one, as 8 and 11 are for type 121, or an earlier one, as when 12
// and 22 go back to 2. Whoever follows these steps cannot rely on them rising.
TEST(FamilyAnswers, NextSteps)
{
    const std::tuple<uint32_t, Handler, uint32_t, uint32_t> rows[] = {
        {121, O, 1, 12}, {121, O, 2, 3},  {121, O, 8, 8},  {121, O, 12, 2}, {121, O, 22, 2}, {121, O, 11, 11},
        {121, R, 0, 12}, {112, O, 0, 1},  {112, O, 4, 12}, {120, O, 0, 1},  {115, O, 1, 1},  {120, R, 1, 12},
    };
    Message m(772, {});
    for (const auto& [type, handler, step, next] : rows)
        EXPECT_EQ(DecodeAnswer(type, handler, step, m.bytes.get(), m.size, 1).next, next) << type << " step " << step;
}

// Every row, at every size up to its largest record and around it, with all
// bytes 0xFF (counts as large as they go) and all 0x01: nothing reads outside
// the message, and a wrong size never hands out a pointer.
TEST(FamilyAnswers, EveryRowStaysInsideTheMessage)
{
    std::set<std::tuple<uint32_t, Handler, uint32_t>> keys;
    for (size_t i = 0; i < kAnswerRowCount; ++i) {
        const AnswerRow& row = kAnswerRows[i];
        // Type, handler and step together form the key of a row; with a duplicate, a lookup could
        // not tell the two apart.
        EXPECT_TRUE(keys.insert({row.objType, row.handler, row.step}).second) << "duplicate row " << i;
        // Ties the two columns together in both directions: an Accept row has no slot, and a row
        // of another shape must name one.
        EXPECT_EQ(row.slot == Slot::None, row.shape == Shape::Accept) << "row " << i;
        std::vector<uint64_t> sizes;
        for (uint64_t s = 0; s <= 100; ++s)
            sizes.push_back(s);
        // kUnsized is a marker and not a length, so it counts as 0; adding it as a number would
        // spoil the sizes computed below.
        const uint64_t records = (row.rec == kUnsized ? 0 : row.rec) + (row.rec2 == kUnsized ? 0 : row.rec2);
        // Tries one byte below, at and above each base. 4180 and 1208 are the sizes the COC
        // property and the edit-mode phone list need. The test before push_back keeps 0 - 1 from
        // wrapping to a huge unsigned size.
        for (uint64_t base : {uint64_t(row.min), 72 + uint64_t(row.head) + records, uint64_t(4180),
                              uint64_t(1208)})
            for (uint64_t d = 0; d < 3; ++d)
                if (base + d >= 1)
                    sizes.push_back(base + d - 1);
        for (uint8_t fill : {uint8_t(0xFF), uint8_t(0x01)}) {
            for (uint64_t s : sizes) {
                std::unique_ptr<uint8_t[]> buf(new uint8_t[s ? s : 1]);
                std::memset(buf.get(), fill, s);
                for (uint32_t mode : {0u, 1u, 0xFFFFFFFFu}) {
                    // Calls the row directly instead of looking it up, so rows are tested even at
                    // sizes and modes their own cases never use.
                    const DecodedAnswer a = DecodeRow(row, row.step, buf.get(), s, mode);
                    if (a.status == kStatusWrongSize) {
                        EXPECT_EQ(a.list[0], nullptr);
                        EXPECT_EQ(a.list[1], nullptr);
                        EXPECT_EQ(a.record[0], nullptr);
                    }
                    for (const uint8_t* p : {a.list[0], a.list[1], a.record[0], a.record[1]}) {
                        if (p) {
                            // A pointer equal to the end fails as well: where no byte is left, the
                            // decoder has to return null.
                            EXPECT_TRUE(p >= buf.get() && p < buf.get() + s) << "row " << i << " size " << s;
                        }
                    }
                }
            }
        }
    }
}

TEST(FamilyAnswers, ShapesServeTheirRows)
{
    // Count has to remain the last enumerator, because it sizes this array and bounds the loop,
    // and kShapeNames needs one name per shape in the same order.
    size_t perShape[static_cast<size_t>(Shape::Count)] = {};
    for (size_t i = 0; i < kAnswerRowCount; ++i)
        ++perShape[static_cast<size_t>(kAnswerRows[i].shape)];
    for (size_t s = 0; s < static_cast<size_t>(Shape::Count); ++s) {
        // A shape that no row uses fails here, so removing the last row of a shape means removing
        // the shape too. The counts are also written to the test report as properties.
        EXPECT_GT(perShape[s], 0u) << kShapeNames[s];
        RecordProperty(kShapeNames[s], static_cast<int>(perShape[s]));
    }
}
