// The admin route table: every (group, command) the session knows, walked
// against the slot each message must reach.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "asclientsession.h"

using asroute::Action;
using mirel::RouteStatus;
using mirel::SlotBit;

namespace {
// Delivery conditions of a row besides its own slot.
struct Needs {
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
    std::set<std::pair<unsigned, unsigned>> routed;
    for (const Expect& e : expected) {
        for (unsigned c : e.commands) {
            const asroute::Route* r = asroute::Find(e.group, c);
            ASSERT_NE(r, nullptr) << e.group << "/" << c;
            EXPECT_EQ(r->action, e.action) << e.group << "/" << c;
            EXPECT_EQ(r->slot, e.slot) << e.group << "/" << c;
            EXPECT_EQ(r->needs, e.needs.slots) << e.group << "/" << c;
            EXPECT_EQ(r->needsContext, e.needs.context) << e.group << "/" << c;
            EXPECT_EQ(r->status, e.needs.status) << e.group << "/" << c;
            routed.insert({e.group, c});
        }
    }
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
        for (unsigned c = 0; c < 2048; ++c) {
            if (!routed.count({g, c}))
                { EXPECT_EQ(asroute::Find(g, c), nullptr) << g << "/" << c; }
        }
    }
    // Every row is reachable and has a name.
    for (size_t i = 0; i < asroute::kAdminRouteCount; ++i) {
        const asroute::Route& row = asroute::kAdminRoutes[i];
        EXPECT_EQ(asroute::Find(row.group, row.first), &row) << row.name;
        EXPECT_NE(row.name, nullptr);
    }
}
