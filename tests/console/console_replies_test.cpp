// The console routes and reply handlers without a socket: every route row,
// and every reply shape at its size boundaries (exact, one short, one over),
// fed through the client's own receive path.
#include <gtest/gtest.h>

#include <cstring>

#include "console_fixture.h"
#include "psclientsession.h"

namespace consoletest {
namespace {

using A = mirel::RouteAction;

// The header's length is taken from the payload, so the two agree: a "one short" case is a
// complete message whose payload is too small, not a stream cut in the middle. param is the value
// the callbacks get back as their request id.
Bytes Msg(unsigned group, unsigned command, const Bytes& payload = {}, uint32_t status = 0, uint64_t param = 0)
{
    Bytes out = mirel_test::Header(group, command, static_cast<int32_t>(payload.size()), status, param,
                                   kMagicConsoleServer);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Each word takes four bytes, low byte first, so Words({0x1111, 0}) also reads as the single
// 64-bit value 0x1111.
Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes b;
    for (uint32_t w : words)
        mirel_test::AppendLE(b, w, 4);
    return b;
}

// A unit block: the name-space words, type, number, value1, value2,
// dataLength, value3, retCode.
Bytes Block(uint32_t type = 3, uint32_t number = 1, uint32_t v1 = 0, uint32_t v2 = 0, uint32_t dlen = 0,
            uint32_t v3 = 0, uint32_t ret = 0)
{
    // Two 8-byte words and seven 4-byte ones make 44 bytes, the size that "block one short" misses
    // with Fill(43). Whatever a case joins after the block is the reply's own data.
    Bytes b;
    mirel_test::AppendLE(b, kWord0, 8);
    mirel_test::AppendLE(b, kWord1, 8);
    Bytes w = Words({type, number, v1, v2, dlen, v3, ret});
    b.insert(b.end(), w.begin(), w.end());
    return b;
}

Bytes Fill(size_t n, uint8_t value = 0x5A) { return Bytes(n, value); }

Bytes Join(std::initializer_list<Bytes> parts) { return mirel_test::Concat(parts); }

// Find is asked for the listed pairs, among them pairs just past a group's last command such as
// 0/5, 1/18 and 5/2, which must give null. A second pass walks the table itself, so a route absent
// from the list still has its name and slot range checked.
TEST(ConsoleRoutes, EveryRowAndTheGroupFourEvents)
{
    struct Row {
        unsigned group, command;
        bool routed;
        A action;
        unsigned slot;
        int code;
    };
    const Row rows[] = {
        {0, 0, true, A::Slot, psroute::kSlotConfig, 0},
        {0, 1, true, A::Slot, psroute::kSlotConfig, 0},
        {0, 2, true, A::Slot, psroute::kSlotPtcMode, 0},
        {0, 3, true, A::Slot, psroute::kSlotPtcMode, 0},
        {0, 4, true, A::Slot, psroute::kSlotConfig, 0},
        {0, 5, false, A::Slot, 0, 0},
        {1, 0, true, A::Slot, psroute::kSlotObject, 0},
        {1, 1, true, A::Slot, psroute::kSlotObject, 0},
        {1, 2, true, A::FileReply, psroute::kSlotObject, 0},
        {1, 3, true, A::Slot, psroute::kSlotObject, 0},
        {1, 17, true, A::Slot, psroute::kSlotObject, 0},
        {1, 18, false, A::Slot, 0, 0},
        {2, 0, true, A::Slot, psroute::kSlotSound, 0},
        {3, 1, true, A::Stop, psroute::kSlotConnect, mirel::kCodeServerFinished},
        {3, 2, false, A::Slot, 0, 0},     // the admin's established event means nothing here
        {3, 5, false, A::Slot, 0, 0},
        {4, 2, true, A::Report, psroute::kSlotConnect, mirel::kCodeConnected},
        {4, 3, true, A::Report, psroute::kSlotConnect, mirel::kCodeUpdateRequired},
        {4, 4, true, A::Report, psroute::kSlotConnect, mirel::kCodeDeniedDuringUpdate},
        {4, 5, false, A::Slot, 0, 0},
        {4, 6, true, A::Report, psroute::kSlotConnect, mirel::kCodeNoPermission},
        {5, 0, true, A::Slot, psroute::kSlotEnter, 0},
        {5, 1, true, A::Slot, psroute::kSlotEnter, 0},
        {5, 2, false, A::Slot, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.group << "/" << row.command);
        const mirel::Route* route = psroute::Find(row.group, row.command);
        // A mismatch stops the whole test, and an expected null takes the continue below, so the
        // comparisons never go through a null route.
        ASSERT_EQ(route != nullptr, row.routed);
        if (!route)
            continue;
        EXPECT_EQ(route->action, row.action);
        EXPECT_EQ(route->slot, row.slot);
        EXPECT_EQ(route->code, row.code);
    }
    // Slots count from 1 up to and including kSlotCount. kSlotUnused needs its own check, because
    // a value inside that range would pass both bounds.
    for (const mirel::Route& route : psroute::kConsoleTable) {
        EXPECT_NE(route.name, nullptr);
        EXPECT_GE(route.slot, 1u);
        EXPECT_LE(route.slot, unsigned(CPSClientSession::kSlotCount));
        EXPECT_NE(route.slot, psroute::kSlotUnused) << route.name;
    }
    // Sound and log-in answers reach their slots only with the context set.
    EXPECT_TRUE(psroute::Find(2, 0)->needsContext);
    EXPECT_TRUE(psroute::Find(5, 0)->needsContext);
}

// One message and the single callback it must cause, if any. requestId is compared whenever a
// callback is expected, so a case that leaves it out demands 0, which is also the default param of
// Msg.
struct Case {
    const char* name;
    Bytes bytes;
    const char* call;              // the one callback expected, or null for none
    std::vector<int64_t> values;   // its leading integers
    unsigned long requestId = 0;
};

// Besides the sizes, the table fixes how each reply reports a bad one: through "connect" with 4,
// through its own callback with -1 or 7, as an empty list with result 0, or not at all. Keep these
// apart when changing a handler: an incomplete name space node is dropped quietly (663 bytes give
// 0 nodes), while a state list with 2 bytes left over is refused whole.
std::vector<Case> Cases()
{
    const Bytes nameBlock = Fill(kConfigNameSize, 'N');
    // The two 64-bit words take 16 bytes in front of the 226-byte name block, so an exact name
    // space reply is 242 bytes; nodes of 664 bytes follow.
    const Bytes words = Join({Words({0x1111, 0}), Words({0x2222, 0})});
    // Three words, then text as long as the second and third together (9 + 9 = 18), then a result
    // word, here 5, which comes back as the second recorded value, then the permission record. The
    // case with lengths past the end uses 0xFFFFFFF0 and 0x20: their 32-bit sum wraps to 0x10 and
    // would seem to fit into the 800 bytes.
    const Bytes login = Join({Words({15000, 9, 9}), Fill(18, 'x'), Words({5}), Fill(sizeof(_ACS_USER_PERMISSION_UTF8))});
    // In "radio test", value1 = 3 comes back as the two flags 1 and 1, and dataLength 7 and value3
    // 9 as plain numbers at the end. "firmware count clamped" announces 100 bytes of text with 5
    // present and reports 5. On/off entries take 12 bytes, so 24 give 2, and the block's retCode 3
    // becomes the first value. The third "connections" value counts bytes beyond the 248-byte
    // header, so 249 gives 1.
    return {
        // group 4 and group 3
        {"established", Msg(4, 2), "connect", {0}},
        {"update required", Msg(4, 3), "connect", {6}},
        {"denied during update", Msg(4, 4), "connect", {7}},
        {"no permission", Msg(4, 6), "connect", {8}},
        {"admin established drained", Msg(3, 2), nullptr, {}},
        {"status 122", Msg(1, 0, Block(), 122), "connect", {8}},
        {"status 5", Msg(0, 1, Join({words, nameBlock}), 5), "connect", {4}},
        // unit state list: whole records only
        {"states 2", Msg(1, 0, Join({Block(), Fill(48)}), 0, 5), "devices", {0, 2, 1}, 5},
        {"states 2 + 2 bytes", Msg(1, 0, Join({Block(), Fill(50)})), "devices", {-1, 0, 0}},
        {"states none", Msg(1, 4, Block()), "devices", {0, 0, 0}},
        {"block one short", Msg(1, 0, Fill(43)), "connect", {4}},
        // name space
        {"name space exact", Msg(0, 1, Join({words, nameBlock}), 0, 9), "namespace", {0, 0, 0}, 9},
        {"name space one node", Msg(0, 1, Join({words, nameBlock, Fill(664)})), "namespace", {0, 1, 1}},
        {"name space node one short", Msg(0, 1, Join({words, nameBlock, Fill(663)})), "namespace", {0, 0, 0}},
        {"name space one short", Msg(0, 1, Join({words, Fill(225)})), "connect", {4}},
        // configuration sets and the current set
        {"sets 2", Msg(0, 0, Fill(1000)), "configsets", {0, 2, 1}},
        {"sets under one", Msg(0, 0, Fill(499)), "configsets", {0, 0, 0}},
        {"set current", Msg(0, 4, Join({Fill(16), Words({3})}), 0, 6), "setcurrent", {3}, 6},
        {"set current one short", Msg(0, 4, Fill(19)), "setcurrent", {-1}},
        {"set current one over", Msg(0, 4, Fill(21)), "setcurrent", {-1}},
        // PTC mode
        {"ptc exact", Msg(0, 2, Join({Words({0}), Bytes{1, 0, 0, 0}}), 0, 4), "ptc", {0, 1}, 4},
        {"ptc none", Msg(0, 2), "ptc", {7, 0}},
        {"ptc one over", Msg(0, 3, Fill(9, 1)), "ptc", {7, 0}},
        // log-in
        {"login", Msg(5, 0, login, 0, 3), "login", {0, 5, 1}, 3},
        {"login one short", Msg(5, 0, Bytes(login.begin(), login.end() - 1)), "connect", {4}},
        {"login lengths past the end",
         Msg(5, 0, Join({Words({0, 0xFFFFFFF0u, 0x20}), Fill(800)})), "connect", {4}},
        {"logout", Msg(5, 1), "logout", {0}},
        // tuning
        {"tune exact", Msg(1, 1, Join({Block(7, 4, 34, 15), Fill(40)})), "tune", {0, 7, 4, 34, 1}},
        {"tune one short", Msg(1, 6, Join({Block(7, 4, 34, 15), Fill(39)})), "tune", {0, 7, 4, 34, 0}},
        {"tune other part", Msg(1, 1, Join({Block(7, 4, 34, 11), Fill(40)})), nullptr, {}},
        {"set state", Msg(1, 5, Block(2, 2, 1, 0)), "setstate", {0, 2, 2, 0, 1}},
        // firmware: five words before the text
        {"firmware exact", Msg(1, 9, Join({Block(), Words({0, 2, 4, 1, 0})})), "fwinfo", {0, 0, 2, 4, 1, 0, 0}},
        {"firmware one short", Msg(1, 9, Join({Block(), Fill(19)})), "fwinfo", {0, 7, 0, 0, 0, 0, 0}},
        {"firmware count clamped", Msg(1, 7, Join({Block(), Words({0, 1, 2, 3, 100}), Fill(5)})), "fwupload",
         {0, 0, 1, 2, 3, 5, 1}},
        {"firmware refused", Msg(1, 9, Join({Block(), Words({5, 1, 2, 3, 4}), Fill(4)})), "fwinfo",
         {0, 5, 0, 0, 0, 0, 0}},
        {"upload results", Msg(1, 10, Join({Block(), Fill(16)})), "fwdone", {0, 1, 1}},
        {"upload results one over", Msg(1, 10, Join({Block(), Fill(17)})), "fwdone", {-1, 0, 0}},
        {"listen", Msg(1, 11, Block(2, 1, 1, 0, 1, 0, 0)), "listen", {0, 0, 2, 1, 0, 1, 1}},
        {"radio test", Msg(1, 12, Block(3, 1, 3, 18, 7, 9, 0)), "radiotest", {0, 0, 3, 1, 18, 1, 1, 1, 7, 9}},
        {"radio test with data", Msg(1, 13, Join({Block(3, 1, 3, 18), Fill(1)})), "radiotest",
         {0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
        // sub-workstation: one node counts
        {"sub ws name only", Msg(1, 14, Join({Block(2, 1), nameBlock})), "subws", {0, 0, 0}},
        {"sub ws one node", Msg(1, 14, Join({Block(2, 1), nameBlock, Fill(664)})), "subws", {0, 1, 1}},
        {"sub ws node one short", Msg(1, 14, Join({Block(2, 1), nameBlock, Fill(663)})), "subws", {0, 0, 0}},
        {"sub ws name one short", Msg(1, 14, Join({Block(2, 1), Fill(225)})), nullptr, {}},
        {"on/off list", Msg(1, 15, Join({Block(0, 0, 2, 0, 0, 0, 3), Fill(24)})), "onoff", {3, 2, 1}},
        {"on/off list one short", Msg(1, 15, Join({Block(), Fill(11)})), "onoff", {0, 0, 0}},
        // network states: no block, whole records, an empty list is a list
        {"net states empty", Msg(1, 16), "netstate", {0, 0, 0}},
        {"net states one", Msg(1, 16, Fill(20)), "netstate", {0, 1, 1}},
        {"net states one over", Msg(1, 16, Fill(21)), "netstate", {-1, 0, 0}},
        {"net states two", Msg(1, 16, Fill(40)), "netstate", {0, 2, 1}},
        // connections: the header record whole, rows beyond it
        {"connections one short", Msg(1, 17, Join({Block(), Fill(247)})), "connections", {-1, 0, 0, 0}},
        {"connections header only", Msg(1, 17, Join({Block(), Fill(248)})), "connections", {0, 1, 0, 0}},
        {"connections one row byte", Msg(1, 17, Join({Block(), Fill(249)})), "connections", {0, 1, 1, 1}},
        // sound: the length word must match
        {"sound", Msg(2, 0, Join({Fill(32), Words({4}), Fill(4, 7)})), "sound", {0, 4}},
        {"sound one over", Msg(2, 0, Join({Fill(32), Words({4}), Fill(5, 7)})), nullptr, {}},
        {"unknown unit command", Msg(1, 18, Block()), nullptr, {}},
    };
}

TEST(ConsoleReplies, EveryShapeAtItsBoundaries)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so that words or state left by one reply cannot affect the
        // next.
        CPSClient client;
        Recorder rec;
        RegisterAll(client, &rec);
        // Feeding returns 0 for malformed replies too, and for those reported through "connect":
        // none of these cases ends the stream.
        ASSERT_EQ(client.FeedForTest(c.bytes.data(), c.bytes.size()), 0);
        const std::vector<Call> calls = rec.Calls();
        if (!c.call) {
            // The streamed part runs only when the expectation fails, that is when calls has an
            // element, so front() is not taken from an empty list.
            EXPECT_TRUE(calls.empty()) << calls.front().name;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.call);
        // Guards the index loop below. A callback may record more values than the case lists; the
        // extra ones go unchecked.
        ASSERT_GE(calls[0].values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(calls[0].values[i], c.values[i]) << "value " << i;
        EXPECT_EQ(calls[0].requestId, c.requestId);
    }
}

// The words are kept even when the reply is otherwise too short: the 16-byte payload lacks the
// name block, yet both are stored. With 15 bytes neither is taken and they stay 0.
TEST(ConsoleReplies, NameSpaceWordsNeedSixteenBytes)
{
    const Bytes nameBlock = Fill(kConfigNameSize);
    struct W {
        Bytes payload;
        uint64_t word0, word1;
    } cases[] = {
        {Fill(15, 0x11), 0, 0},
        {Join({Words({0x1111, 0, 0x2222, 0})}), 0x1111, 0x2222},
        {Join({Words({0x1111, 0, 0x2222, 0}), nameBlock}), 0x1111, 0x2222},
    };
    for (const W& w : cases) {
        CPSClient client;
        const Bytes m = Msg(0, 1, w.payload);
        client.FeedForTest(m.data(), m.size());
        // Starting at 9 means that an expected 0 must have been written by NameSpaceWords.
        uint64_t a = 9, b = 9;
        client.NameSpaceWords(a, b);
        EXPECT_EQ(a, w.word0);
        EXPECT_EQ(b, w.word1);
    }
}

TEST(ConsoleReplies, ServerShutdownEndsTheStream)
{
    CPSClient client;
    Recorder rec;
    RegisterAll(client, &rec);
    // Both messages arrive in one buffer. The established event behind the shutdown would call
    // "connect" if feeding went on, so a count of 0 shows that it stopped at the first.
    const Bytes m = Join({Msg(3, 1), Msg(4, 2)});
    EXPECT_EQ(client.FeedForTest(m.data(), m.size()), mirel::kCodeServerFinished);
    EXPECT_EQ(rec.Count(), 0u);
}

void DevicesNoop(int, _DEVICE_STATE*, int, unsigned long, void*) {}

TEST(ConsoleReplies, ACallbackNeedsItsUserData)
{
    CPSClient client;
    Recorder rec;
    RegisterAll(client, &rec);
    client.SetCallbackDevicesState(&DevicesNoop, nullptr);
    const Bytes m = Msg(1, 0, Join({Block(), Fill(24)}));
    client.FeedForTest(m.data(), m.size());
    EXPECT_EQ(rec.Count(), 0u);
}

}  // namespace
}  // namespace consoletest
