// The admin route table: every (group, command) the session knows, walked
// against the slot each message must reach.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "asclientsession.h"
#include "upload.h"
#include "wire_bytes.h"

using asroute::Action;
using mirel::RouteStatus;
using mirel::SlotBit;

namespace {
// Delivery conditions of a row besides its own slot.
struct Needs {
    // Mask of further slots that must be filled before the row is delivered. It is compared with
    // the whole of Route::needs, so an extra bit in the table fails as surely as a missing one.
    uint32_t slots = 0;
    bool context = false;
    RouteStatus status = RouteStatus::Header;
};
const Needs kPlain{};
// Server state reports: the context must be set, the status handed on is 0.
const Needs kState{0, true, RouteStatus::Zero};
// Log-in and access answers: both of their slots and the context.
const Needs kEnter{SlotBit(8) | SlotBit(10), true, RouteStatus::Header};
}  // namespace

// Works in three passes: the listed messages must find their exact row, the rest of the swept
// range must find none, and each table row must be found through its own first command. A new
// route therefore has to be added here as well, or the second pass fails.
TEST(AdminRoutes, EveryMessageReachesItsSlot)
{
    struct Expect {
        unsigned group;
        std::set<unsigned> commands;
        Action action;
        int slot;
        Needs needs;
    } expected[] = {
        {0, {23}, Action::Slot, 2, kPlain},
        {0, {24}, Action::Slot, 9, kPlain},
        {0, {28, 29}, Action::Slot, 11, kPlain},
        {0, {0, 1, 2, 3, 4, 5, 9, 10, 21, 22, 25, 26, 27, 30, 31, 41, 42, 43, 44, 45, 46, 47, 48, 49}, Action::Slot, 3, kPlain},
        {0, {50, 51}, Action::Export, 13, kPlain},
        {1, {0, 1, 2, 10}, Action::Slot, 4, kPlain},
        {1, {5, 6, 8, 12}, Action::Slot, 5, kPlain},
        {1, {11}, Action::FileReply, 5, kPlain},
        {3, {5, 7, 8, 9}, Action::Slot, 12, kState},
        {4, {0}, Action::Slot, 7, kPlain},
        {5, {0, 1}, Action::Slot, 8, kEnter},
        {5, {2, 3, 4, 5, 6}, Action::Slot, 10, kEnter},
    };
    // Collects each pair checked above and below, so that the sweep over all other pairs knows
    // which ones may have a row.
    std::set<std::pair<unsigned, unsigned>> routed;
    for (const Expect& e : expected) {
        for (unsigned c : e.commands) {
            const asroute::Route* r = asroute::Find(e.group, c);
            // Fatal on purpose: the checks that follow dereference r.
            ASSERT_NE(r, nullptr) << e.group << "/" << c;
            EXPECT_EQ(r->action, e.action) << e.group << "/" << c;
            EXPECT_EQ(r->slot, e.slot) << e.group << "/" << c;
            EXPECT_EQ(r->needs, e.needs.slots) << e.group << "/" << c;
            EXPECT_EQ(r->needsContext, e.needs.context) << e.group << "/" << c;
            EXPECT_EQ(r->status, e.needs.status) << e.group << "/" << c;
            routed.insert({e.group, c});
        }
    }
    // Each entry is ((group, command), reported code). For example, message 3/2 must report 0, the
    // code the session tests wait for before they send.
    const std::pair<std::pair<unsigned, unsigned>, int> reports[] = {
        {{3, 1}, 2}, {{3, 2}, 0}, {{3, 3}, 6}, {{3, 10}, 8}};
    EXPECT_EQ(asroute::Find(3, 1)->action, Action::Stop);
    for (const auto& rep : reports) {
        const asroute::Route* r = asroute::Find(rep.first.first, rep.first.second);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->code, rep.second);
        routed.insert(rep.first);
    }
    // Nothing else is routed: every other message is drained.
    for (unsigned g = 0; g < 32; ++g) {
        // The sweep covers 32 * 2048 = 65536 pairs. A row whose command range is one too wide
        // shows up here as an unexpected hit.
        for (unsigned c = 0; c < 2048; ++c) {
            if (!routed.count({g, c}))
                { EXPECT_EQ(asroute::Find(g, c), nullptr) << g << "/" << c; }
        }
    }
    // Every row is reachable and has a name.
    for (size_t i = 0; i < asroute::kAdminRouteCount; ++i) {
        const asroute::Route& row = asroute::kAdminRoutes[i];
        // Compares addresses, not contents. If two rows covered the same first command, Find could
        // return just one of them, and the other would fail here as unreachable.
        EXPECT_EQ(asroute::Find(row.group, row.first), &row) << row.name;
        EXPECT_NE(row.name, nullptr);
    }
}

namespace {

using mirel_test::Bytes;
using mirel_test::Concat;
using mirel_test::Message;
using mirel_test::Pattern;

// A role of three rows, fed without a socket: what a role table makes of a
// stream, slot calls and reports in order.
const mirel::Route kProbeRoutes[] = {
    {0, 0, 3, mirel::RouteAction::Slot, 2, 0, "data"},
    {0, 4, 4, mirel::RouteAction::EndLoop, 0, 0, "unexpected"},
    {4, 2, 2, mirel::RouteAction::Report, 1, mirel::kCodeConnected, "established"},
    {1, 0, 0, mirel::RouteAction::Slot, 3, 0, "needs context", 0, true},
};
const mirel::RoutedRole kProbeRole{{"probe", 62009, kMagicAdminServer}, mirel::RouteTable(kProbeRoutes), true};

// Records what the role table does with a stream. The callbacks write to a static list instead of
// using their context, because some cases pass a null context to test the rows that need one.
class ProbeSession : public mirel::CRoutedSession {
public:
    explicit ProbeSession(void* context) : mirel::CRoutedSession(kProbeRole)
    {
        // The first entry serves slot 2 and the second slot 3, matching the slot numbers in the
        // probe rows. N is compiled into each callback, so the record shows which one was really
        // called.
        const SessionMessageCallback slots[] = {&Slot<2>, &Slot<3>};
        StoreSlots(&Connect, slots, 2, context);
    }
    // Shared by all probe sessions, so each case has to clear it before it feeds its stream.
    static std::vector<std::string> seen;

private:
    static bool Connect(int code, void*)
    {
        seen.push_back("code " + std::to_string(code));
        return true;
    }
    template <int N>
    static bool Slot(int status, void*, void*)
    {
        seen.push_back("slot " + std::to_string(N) + " status " + std::to_string(status));
        return true;
    }
};
std::vector<std::string> ProbeSession::seen;

}  // namespace

TEST(RoutedSession, RowsDecideSlotsReportsAndTheEndOfTheLoop)
{
    int context = 0;
    const struct {
        const char* name;
        void* context;
        Bytes stream;
        int end;
        std::vector<std::string> seen;
    } cases[] = {
        {"slot and report", &context, Concat({Message(0, 1, Pattern(5), 7), Message(4, 2)}), 0,
         {"slot 2 status 7", "code 0"}},
        {"unknown drained", &context, Concat({Message(9, 9, Pattern(50)), Message(0, 3)}), 0, {"slot 2 status 0"}},
        {"unexpected answer ends the connection after its payload", &context,
         Concat({Message(0, 4, Pattern(30)), Message(0, 1)}), mirel::kCodeProtocolError, {}},
        {"report needs the context", nullptr, Message(4, 2), 0, {}},
        {"only the row that needs the context is held back", nullptr, Concat({Message(1, 0), Message(0, 0)}), 0,
         {"slot 2 status 0"}},
        {"row with its context", &context, Message(1, 0), 0, {"slot 3 status 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeSession::seen.clear();
        ProbeSession session(c.context);
        EXPECT_EQ(session.Consume(c.stream.data(), c.stream.size()), c.end);
        EXPECT_EQ(ProbeSession::seen, c.seen);
    }
}

TEST(Uploads, TheExtensionFieldNamesAFileInsideTheFolderOnly)
{
    const struct {
        const char* name;
        const char field[9];   // eight bytes (the ninth is the literal's NUL)
        const char* extension;   // null: refused
    } cases[] = {
        {"plain", ".xml", ".xml"},
        {"seven characters", ".abcdef", ".abcdef"},
        {"no NUL in the field", ".abcdefg", nullptr},
        {"no dot", "xml", nullptr},
        {"empty", "", nullptr},
        {"a separator", ".d/y", nullptr},
        {"a backslash", ".d\\y", nullptr},
        {"a way up", "./../s", nullptr},
        {"two dots", "..", nullptr},
        {"two dots inside", ".a..b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "unchanged";
        const bool ok = mirel::ReadUploadExtension(reinterpret_cast<const uint8_t*>(c.field), out);
        EXPECT_EQ(ok, c.extension != nullptr);
        EXPECT_EQ(out, c.extension ? c.extension : "unchanged");
    }
}

// Checks both ways of telling the server the upload size. With PayloadU64 the size goes to payload
// offset 8, bytes 32 to 39 of the request, so 40 bytes suffice and 36 are refused. With
// AddToLength, 48 + 1000 gives 1048, while 48 + (INT32_MAX - 47) is INT32_MAX + 1 and is refused.
TEST(Uploads, SizeRules)
{
    // 2147483648, the first value that a signed 32-bit length cannot hold.
    const uint64_t big = uint64_t(INT32_MAX) + 1;
    const struct {
        const char* name;
        mirel::SizeRule rule;
        int32_t length;        // of the request's header
        // Real size of the buffer, set apart from the header's length so that a request can be
        // shorter than its header claims.
        size_t requestLen;
        uint64_t size;
        mirel::UploadResult result;
        int32_t lengthAfter;
    } cases[] = {
        {"u64 after the record", mirel::SizeRule::PayloadU64, 16, 24 + 16, 5000000000ull, mirel::UploadResult::Sent, 16},
        {"u64 beyond the request", mirel::SizeRule::PayloadU64, 16, 24 + 12, 1, mirel::UploadResult::BadRequest, 16},
        {"added to the length", mirel::SizeRule::AddToLength, 48, 24 + 48, 1000, mirel::UploadResult::Sent, 1048},
        {"length would pass INT32_MAX", mirel::SizeRule::AddToLength, 48, 24 + 48, uint64_t(INT32_MAX) - 47,
         mirel::UploadResult::TooLarge, 48},
        {"above INT32_MAX", mirel::SizeRule::AddToLength, 0, 24, big, mirel::UploadResult::TooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes request = mirel_test::Header(1, 12, c.length);
        // The header alone is 24 bytes; the rest is filled with zeros up to the length under test.
        request.resize(c.requestLen, 0);
        EXPECT_EQ(mirel::PlaceUploadSize(request.data(), request.size(), c.rule, 8, c.size), c.result);
        // On a refusal the length must still be the old one, so a failed call leaves the header as
        // it was.
        EXPECT_EQ(PacketHeader::decode(request.data()).length, c.lengthAfter);
        if (c.rule == mirel::SizeRule::PayloadU64 && c.result == mirel::UploadResult::Sent) {
            uint64_t placed = 0;
            // Copied with memcpy because the field has no guaranteed alignment inside the byte
            // buffer.
            std::memcpy(&placed, request.data() + 24 + 8, 8);
            EXPECT_EQ(placed, c.size);
        }
    }
    EXPECT_EQ(std::string(mirel::UploadErrorTextOf(mirel::UploadResult::FileOpen).text), "ERR_FOPEN_RB");
}
