// The editor's request bytes and answer shapes, without a socket.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sharedrecords.h"
#include "esanswers.h"
#include "esrequests.h"

using namespace mirel::editor;

namespace {

// Builds a whole message, header first and payload after it. A nonzero lengthDelta makes the
// header claim another length than the payload has: 284 bytes with a delta of 4 go out under a
// length of 288, which is how the tests imitate a message that did not arrive whole.
std::vector<uint8_t> Message(unsigned group, unsigned command, const std::vector<uint8_t>& payload,
                             int64_t lengthDelta = 0, uint64_t param = 0)
{
    PacketHeader h;
    h.magic = kMagicEditorServer;
    h.setGroupCommand(group, command);
    // The sum is made in 64 bits and narrowed only once, to the signed 32-bit length of the
    // header.
    h.length = static_cast<int32_t>(static_cast<int64_t>(payload.size()) + lengthDelta);
    h.param = param;
    // The vector needs its full header size before encode writes into it; the payload is then
    // appended behind.
    std::vector<uint8_t> m(kPacketHeaderSize);
    h.encode(m.data());
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

// Writes x at off in the byte order of the host. The vector grows when the four bytes do not fit
// and never shrinks, so a test about sizes must keep its payload at least off + 4 bytes long or
// the size under test changes.
void PutU32(std::vector<uint8_t>& v, size_t off, uint32_t x)
{
    if (v.size() < off + 4)
        v.resize(off + 4);
    std::memcpy(v.data() + off, &x, 4);
}

// The message as the session hands it over; kept alive for the readers.
std::vector<std::unique_ptr<CMIRELBuffer>> g_messages;

Payload Read(const std::vector<uint8_t>& m)
{
    // Each message gets a buffer of its own on the heap. When g_messages grows only the owning
    // pointers move, so a Payload or record pointer taken from an earlier message still points at
    // its buffer.
    g_messages.push_back(std::make_unique<CMIRELBuffer>());
    g_messages.back()->push(m.data(), static_cast<uint32_t>(m.size()));
    return Payload(g_messages.back().get());
}

// The leading 1 is the project id that the add record is expected to carry further down.
const SelectedConfig kSel{1, 2, Str2Uuid("{30000000-0000-4000-8000-000000000001}")};

}  // namespace

// Walks the whole EditorRequest enumeration, so a new fixed request is covered as soon as it has
// its row.
TEST(EditorRequests, FixedRowsCarryTheirGroupCommandAndRecord)
{
    const mirel::ClientCore core(kMagicEditorServer);
    for (int i = 0; i < static_cast<int>(EditorRequest::Count); ++i) {
        const EditorRequestSpec& s = EditorRequestSpecOf(static_cast<EditorRequest>(i));
        // The row must sit at the index of its own id; otherwise the checks below would describe a
        // different request.
        ASSERT_EQ(static_cast<int>(s.id), i);
        SCOPED_TRACE(s.name);
        CMIRELBuffer b;
        // BuildFixedRequest receives a bare pointer and no length, so this array must be at least
        // as large as the largest recordSize in the table.
        uint8_t record[64];
        std::memset(record, 0x5A, sizeof record);
        ASSERT_TRUE(BuildFixedRequest(core, b, s.id, record, 0x1122334455667788ull));
        // The size is asserted first because decode and the byte loop below read that far into the
        // buffer.
        ASSERT_EQ(b.size(), kPacketHeaderSize + s.recordSize);
        const PacketHeader h = PacketHeader::decode(b.data());
        EXPECT_EQ(h.magic, kMagicEditorServer);
        EXPECT_EQ(h.group(), s.group);
        EXPECT_EQ(h.command(), s.command);
        // The length in the header counts the record alone, without the header itself.
        EXPECT_EQ(h.length, s.recordSize);
        // The same id is passed for each row, so a row that does not use it must still send 0. Its
        // eight bytes all differ, which shows a cut or swapped value.
        EXPECT_EQ(h.param, s.paramIsRequestId ? 0x1122334455667788ull : 0u);
        for (size_t k = 0; k < s.recordSize; ++k)
            ASSERT_EQ(b.data()[kPacketHeaderSize + k], 0x5A);
        // A row with a record must refuse a null pointer; a row without one has nothing to copy
        // and is left out here.
        if (s.recordSize > 0) {
            CMIRELBuffer none;
            EXPECT_FALSE(BuildFixedRequest(core, none, s.id, nullptr));
        }
    }
}

// The text fields hold 240 bytes including the NUL, so 239 characters are accepted with the NUL in
// name[239] and 240 are refused. Both texts of the add record are tried at the limit, since each
// has its own field.
TEST(EditorRequests, AddAndDeleteRecordsRefuseTextsWithoutRoomForTheNul)
{
    _OBJECTADDED_UTF8 add;
    EXPECT_TRUE(MakeAddRecord(add, kSel, 121, 2, 5, 0, 0, 0, std::string(239, 'a'), ""));
    EXPECT_EQ(add.name[238], 'a');
    EXPECT_EQ(add.name[239], 0);
    EXPECT_EQ(add.number, 5u);
    EXPECT_EQ(add.projectId, 1u);
    EXPECT_FALSE(MakeAddRecord(add, kSel, 121, 2, 5, 0, 0, 0, std::string(240, 'a'), ""));
    EXPECT_FALSE(MakeAddRecord(add, kSel, 121, 2, 5, 0, 0, 0, "", std::string(240, 'a')));
    _OBJECTDELETED_UTF8 del;
    EXPECT_TRUE(MakeDeleteRecord(del, kSel, 120, 17, 0x19, "x"));
    EXPECT_EQ(del.number, 17u);
    EXPECT_EQ(del.parent, 0x19u);
    EXPECT_FALSE(MakeDeleteRecord(del, kSel, 120, 17, 0x19, std::string(240, 'x')));
}

// The sizes show where the text begins for each command: byte 0 for 0/0, byte 20 for 0/3 and 1/3,
// byte 28 for 1/2 and 1/29. A payload that ends exactly there is accepted with an empty text, and
// one byte less is refused.
TEST(EditorAnswers, TextOffsetsAreCheckedAgainstThePayload)
{
    struct Case {
        unsigned group, command;
        size_t size;
        bool ok;
        uint64_t textSize;
    } cases[] = {
        {0, 0, 10, true, 10},   {0, 3, 20, true, 0},    {0, 3, 19, false, 0},  {0, 9, 40, false, 0},
        {1, 2, 28, true, 0},    {1, 2, 27, false, 0},   {1, 3, 25, true, 5},   {1, 29, 30, true, 2},
        {1, 29, 27, false, 0},  {1, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> m = Message(c.group, c.command, std::vector<uint8_t>(c.size));
        TextAnswer t;
        const bool ok = c.group == 0 ? ReadNavigatorText(Read(m), t) : ReadConfigTreeText(Read(m), t, nullptr);
        EXPECT_EQ(ok, c.ok) << c.group << "/" << c.command << " " << c.size;
        if (ok) {
            EXPECT_EQ(t.size, c.textSize);
        }
    }
    // Delete-by-list: the text follows n ids, n from the server.
    struct ListCase {
        uint32_t n;
        size_t size;
        bool ok;
    } lists[] = {{3, 44, true}, {3, 43, false}, {0, 32, true}, {0x40000000u, 64, false}, {0xFFFFFFFFu, 64, false}};
    for (const ListCase& c : lists) {
        std::vector<uint8_t> p(c.size);
        // The count lies at byte 28. The smallest payload here has 32 bytes, so PutU32 never
        // changes a size.
        PutU32(p, 28, c.n);
        TextAnswer t;
        const _ALLOBJECTDELETED* rec = nullptr;
        EXPECT_EQ(ReadConfigTreeText(Read(Message(1, 37, p)), t, &rec), c.ok) << c.n;
        if (c.ok) {
            EXPECT_NE(rec, nullptr);
        }
    }
}

// The echo takes 254 bytes and a node 508. A payload of 762 bytes holds one node, 761 holds none,
// and a last piece of 507 bytes is not counted.
TEST(EditorAnswers, NameSpaceCountsWholeNodes)
{
    struct Case {
        size_t size;
        bool echo;
        int count;
    } cases[] = {{253, false, 0}, {254, true, 0}, {761, true, 0}, {762, true, 1}, {254 + 2 * 508, true, 2},
                 {254 + 2 * 508 + 507, true, 2}};
    for (const Case& c : cases) {
        NameSpaceAnswer a;
        ReadNameSpace(Read(Message(1, 10, std::vector<uint8_t>(c.size))), a);
        EXPECT_EQ(a.echo != nullptr, c.echo) << c.size;
        EXPECT_EQ(a.count, c.count) << c.size;
        EXPECT_EQ(a.nodes != nullptr, c.count > 0);
    }
}

TEST(EditorAnswers, OpenAnswerNeedsItsStatusWordAndAKnownMode)
{
    const std::string guid = "{c0000000-0000-4000-8000-000000000002}";
    // Builds an answer with the mode at byte 32, the status at byte 40 and the GUID text from byte
    // 44. The NUL is appended before the cut, and a cut of 0 keeps the full length.
    auto open = [&](uint32_t mode, size_t cut, bool nul) {
        std::vector<uint8_t> p(44 + guid.size());
        PutU32(p, 32, mode);
        PutU32(p, 40, 3);
        std::memcpy(p.data() + 44, guid.data(), guid.size());
        if (nul)
            p.push_back(0);
        p.resize(cut == 0 ? p.size() : cut);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool ok, tooLong, hasGuid;
    } cases[] = {
        {"with NUL", open(1, 0, true), true, false, true},
        {"without NUL", open(1, 0, false), true, false, true},
        {"no text", open(0, 44, false), true, false, false},
        {"status word cut", open(0, 43, false), false, false, false},
        {"mode 2", open(2, 0, true), false, false, false},
        {"message of 128 bytes", open(7, 0, true), true, true, false},
    };
    // With the 24 header bytes this makes a message of 128. It is accepted as too long although
    // mode 7 is not a known mode, and its GUID stays null while the status is still read.
    cases[5].payload.resize(128 - 24);
    for (const Case& c : cases) {
        OpenAnswer a;
        EXPECT_EQ(ReadOpenAnswer(Read(Message(1, 5, c.payload)), a), c.ok) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(a.status, 3u) << c.what;
        EXPECT_EQ(a.tooLong, c.tooLong) << c.what;
        EXPECT_EQ(!uuid_is_null(a.objectGuid), c.hasGuid) << c.what;
    }
}

// These commands take fixed lengths, so one byte more or less must fail. Command 14 has two valid
// lengths, 532 and 3164.
TEST(EditorAnswers, ObjectSlotLengthsByCommand)
{
    struct Case {
        unsigned command;
        uint64_t exact;
    } cases[] = {{13, 792}, {14, 532}, {14, 3164}, {15, 280}, {24, 280}, {41, 4640}, {42, 4640}, {23, 532}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ObjectAnswerLengthFits(c.command, c.exact)) << c.command;
        EXPECT_FALSE(ObjectAnswerLengthFits(c.command, c.exact - 1)) << c.command;
        EXPECT_FALSE(ObjectAnswerLengthFits(c.command, c.exact + 1)) << c.command;
    }
    // Commands 5, 6, 8 and 33 are tried at the edge of their shortest answer, which is 44, 48, 48
    // and 28 bytes. Commands 9 and 25 do not fit at 40.
    EXPECT_TRUE(ObjectAnswerLengthFits(5, 44));
    EXPECT_FALSE(ObjectAnswerLengthFits(5, 43));
    EXPECT_TRUE(ObjectAnswerLengthFits(6, 48));
    EXPECT_FALSE(ObjectAnswerLengthFits(8, 47));
    EXPECT_TRUE(ObjectAnswerLengthFits(33, 28));
    EXPECT_FALSE(ObjectAnswerLengthFits(33, 27));
    EXPECT_FALSE(ObjectAnswerLengthFits(9, 40));
    EXPECT_FALSE(ObjectAnswerLengthFits(25, 40));
}

TEST(EditorAnswers, StatesAndReleaseNeedTheWholePayload)
{
    const _OBJECTSTATE_UTF8* s = nullptr;
    // Starting from 9 shows that the reader writes the count even when it finds no whole state.
    unsigned n = 9;
    EXPECT_TRUE(ReadStates(Read(Message(1, 22, std::vector<uint8_t>(568))), &s, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(ReadStates(Read(Message(1, 22, std::vector<uint8_t>(283))), &s, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s, nullptr);
    // The header claims 288 bytes and 284 arrived, so even the complete state in front is refused.
    EXPECT_FALSE(ReadStates(Read(Message(1, 22, std::vector<uint8_t>(284), 4)), &s, &n));
    EXPECT_TRUE(ReadReleaseAnswer(Read(Message(1, 9, std::vector<uint8_t>(284))), &s));
    EXPECT_NE(s, nullptr);
    // A release answer of 285 bytes is still accepted, but it gives no state pointer: only exactly
    // 284 bytes count as a state.
    EXPECT_TRUE(ReadReleaseAnswer(Read(Message(1, 9, std::vector<uint8_t>(285))), &s));
    EXPECT_EQ(s, nullptr);
}

TEST(EditorAnswers, SetServicesPointOnlyAtWhatArrived)
{
    const _NavigIdGUID* echo = nullptr;
    const _CFGSET_PARAMS* params = nullptr;
    struct ParamCase {
        size_t size;
        bool ok, params;
    } pc[] = {{27, false, false}, {28, true, false}, {51, true, false}, {52, true, true}};
    // The echo takes 28 bytes and the parameters 24 more. With 51 bytes the answer is valid but
    // params stays null, so a caller has to test the pointer as well as the result.
    for (const ParamCase& c : pc) {
        EXPECT_EQ(ReadParams(Read(Message(1, 34, std::vector<uint8_t>(c.size))), &echo, &params), c.ok);
        if (c.ok) {
            EXPECT_EQ(params != nullptr, c.params) << c.size;
        }
    }
    struct DevCase {
        size_t size;
        bool name;
        int count;
    } dc[] = {{28, false, 0}, {267, false, 0}, {268, true, 0}, {268 + 503, true, 0}, {268 + 2 * 504, true, 2}};
    // The name needs 240 bytes after the echo, so it appears at 268, and each device after it
    // takes 504.
    for (const DevCase& c : dc) {
        DevicesAnswer d;
        EXPECT_TRUE(ReadDevices(Read(Message(1, 36, std::vector<uint8_t>(c.size))), d));
        EXPECT_EQ(d.name != nullptr, c.name) << c.size;
        EXPECT_EQ(d.count, c.count) << c.size;
    }
    DevicesAnswer d;
    EXPECT_FALSE(ReadDevices(Read(Message(1, 36, std::vector<uint8_t>(27))), d));

    struct AbonCase {
        uint32_t claimed;
        size_t size;
        int64_t delta;
        bool ok;
        unsigned count;
    } ac[] = {{2, 44 + 2 * 644, 0, true, 2}, {5, 44 + 2 * 644, 0, true, 2}, {1, 44 + 2 * 644, 0, true, 1},
              {2, 44 + 643, 0, true, 0},     {2, 43, 0, false, 0},          {2, 44 + 644, 1, false, 0}};
    // The count is the smaller of what the server claims and what arrived: 5 claimed with two
    // records gives 2, and 1 claimed gives 1. Records of 644 bytes start at byte 44.
    for (const AbonCase& c : ac) {
        std::vector<uint8_t> p(c.size);
        if (c.size >= 36)
            PutU32(p, 32, c.claimed);
        AbonentsAnswer a;
        EXPECT_EQ(ReadAbonents(Read(Message(1, 39, p, c.delta)), a), c.ok) << c.size;
        EXPECT_EQ(a.count, c.count) << c.size;
        EXPECT_EQ(a.records != nullptr, c.ok && c.size >= 44 + 644);
    }
    AddressListAnswer l;
    EXPECT_TRUE(ReadAddressList(Read(Message(1, 30, std::vector<uint8_t>(28))), l));
    // An empty list gives a null text, not a pointer to the end of the payload.
    EXPECT_EQ(l.text, nullptr);
    EXPECT_EQ(l.size, 0u);
    EXPECT_TRUE(ReadAddressList(Read(Message(1, 31, std::vector<uint8_t>(42))), l));
    EXPECT_EQ(l.size, 14u);
}
