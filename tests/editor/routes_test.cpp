// The editor session's route table walked row by row, and the callback
// group table, without a socket.
#include <gtest/gtest.h>

#include <cstddef>

#include "eclientsession.h"
#include "escallbacks.h"

using mirel::RouteAction;

// Each row gives a group, an inclusive range of commands and the route expected for the whole
// range, and the loop asks esroute::Find for each command in turn. A boundary that moves by one in
// the table fails at that exact command: in group 0, command 5 must go to slot 2 while command 6
// must end the loop.
TEST(EditorRoutes, EveryCommandOfTheProtocolFindsItsRow)
{
    // Slot and code are 0 in the EndLoop rows and are compared there as well. The group and
    // command share sixteen bits with the group in the low five, so 2047 is the largest command
    // that fits and the row from 43 closes group 1.
    struct Case {
        unsigned group, first, last;
        RouteAction action;
        unsigned slot;
        int code;
    } cases[] = {
        {0, 0, 5, RouteAction::Slot, 2, 0},     {0, 6, 8, RouteAction::EndLoop, 0, 0},
        {0, 9, 10, RouteAction::Slot, 2, 0},    {0, 11, 60, RouteAction::EndLoop, 0, 0},
        {1, 0, 3, RouteAction::Slot, 3, 0},     {1, 4, 4, RouteAction::EndLoop, 0, 0},
        {1, 5, 8, RouteAction::Slot, 5, 0},     {1, 9, 10, RouteAction::Slot, 4, 0},
        {1, 11, 11, RouteAction::FileReply, 5, 0}, {1, 12, 19, RouteAction::Slot, 5, 0},
        {1, 20, 22, RouteAction::Slot, 4, 0},   {1, 23, 24, RouteAction::Slot, 5, 0},
        {1, 25, 26, RouteAction::EndLoop, 0, 0}, {1, 27, 28, RouteAction::Slot, 4, 0},
        {1, 29, 29, RouteAction::Slot, 3, 0},   {1, 30, 36, RouteAction::Slot, 5, 0},
        {1, 37, 37, RouteAction::Slot, 3, 0},   {1, 38, 38, RouteAction::EndLoop, 0, 0},
        {1, 39, 39, RouteAction::Slot, 4, 0},   {1, 40, 42, RouteAction::Slot, 5, 0},
        {1, 43, 2047, RouteAction::EndLoop, 0, 0}, {3, 1, 1, RouteAction::Stop, 1, 2},
        {3, 2, 2, RouteAction::Report, 1, 0},
        {3, 3, 3, RouteAction::Report, 1, 6},   {3, 10, 10, RouteAction::Report, 1, 8},
        {5, 0, 1, RouteAction::Slot, 7, 0},
    };
    for (const Case& c : cases)
        for (unsigned command = c.first; command <= c.last; ++command) {
            // Find returns a pointer to the row, or null when no row covers the command.
            const mirel::Route* r = esroute::Find(c.group, command);
            // This is an ASSERT because the lines below dereference r, so a missing row has to end
            // the test here.
            ASSERT_NE(r, nullptr) << c.group << "/" << command;
            EXPECT_EQ(r->action, c.action) << c.group << "/" << command << " " << r->name;
            EXPECT_EQ(r->slot, c.slot) << c.group << "/" << command;
            EXPECT_EQ(r->code, c.code) << c.group << "/" << command;
        }
    // Everything else is drained: other groups, and group 3 and 5 commands
    // without a row.
    for (unsigned g : {2u, 4u, 6u, 31u})
        EXPECT_EQ(esroute::Find(g, 0), nullptr) << g;
    // Command 4 falls in the gap between the group 3 rows for 3 and 10, and command 2 of group 5
    // is the first one past the row for 0 to 1.
    EXPECT_EQ(esroute::Find(3, 4), nullptr);
    EXPECT_EQ(esroute::Find(5, 2), nullptr);
    // The log-in slot needs the context too.
    EXPECT_TRUE(esroute::Find(5, 0)->needsContext);
}

// Comparing addresses is what proves that rows do not overlap. Find gives one answer per command,
// so if two rows covered the same command, the comparison would fail for at least one of them.
TEST(EditorRoutes, EveryRowHasANameAndRowsDoNotOverlap)
{
    // The loop variable must stay a reference: a copy of the row would have its own address and
    // never equal what Find returns.
    for (const mirel::Route& r : esroute::kEditorTable) {
        EXPECT_NE(r.name, nullptr);
        for (unsigned c = r.first; c <= r.last; ++c)
            EXPECT_EQ(esroute::Find(r.group, c), &r) << r.name << " " << c;
    }
}

// The totals are written out as numbers, so adding or removing a group or a function means
// changing them here as well.
TEST(EditorCallbacks, FortyTwoGroupsInTheirOrderHoldOneHundredAndTwoFunctions)
{
    size_t total = 0;
    for (size_t i = 0; i < mirel::editor::kGroupCount; ++i) {
        const mirel::editor::GroupSpec& g = mirel::editor::kGroupTable[i];
        // The id of a row equals its position, which the next test also relies on when it pairs
        // its own rows with this table by index.
        EXPECT_EQ(static_cast<size_t>(g.id), i) << g.setter;
        EXPECT_GE(g.functions, 1u);
        EXPECT_LE(g.functions, mirel::editor::kMaxGroupFunctions);
        // Only functions are summed. The user data pointer that follows them in each group is not
        // part of the 102.
        total += g.functions;
    }
    EXPECT_EQ(mirel::editor::kGroupCount, 42u);
    EXPECT_EQ(total, 102u);
}

// Each group's typed row holds the functions the table gives it, pointers
// only with the user data after them, and the rows stand in the table's
// order: a setter that fills a group's members in its parameters' order
// fills them all.
TEST(EditorCallbacks, EveryGroupsRowHoldsItsFunctionsInTheTablesOrder)
{
    using E = mirel::editor::EditorCallbacks;
    using mirel::editor::Group;
    // Offsets and sizes come from the compiler, while the order of this list is kept by hand and
    // must follow kGroupTable.
    struct Row {
        Group id;
        size_t offset, size;
    } rows[] = {
        {Group::Connect, offsetof(E, connect), sizeof(E::connect)},
        {Group::Login, offsetof(E, login), sizeof(E::login)},
        {Group::Logout, offsetof(E, logout), sizeof(E::logout)},
        {Group::NavigTV, offsetof(E, navigTV), sizeof(E::navigTV)},
        {Group::ConfigTV, offsetof(E, configTV), sizeof(E::configTV)},
        {Group::ConfigNS, offsetof(E, configNS), sizeof(E::configNS)},
        {Group::AddObjectToConfig, offsetof(E, addObjectToConfig), sizeof(E::addObjectToConfig)},
        {Group::DeleteObjectFromConfig, offsetof(E, deleteObjectFromConfig), sizeof(E::deleteObjectFromConfig)},
        {Group::AddSubConfigToObject, offsetof(E, addSubConfigToObject), sizeof(E::addSubConfigToObject)},
        {Group::SetCurConfig, offsetof(E, setCurConfig), sizeof(E::setCurConfig)},
        {Group::StateObjectsChanged, offsetof(E, stateObjectsChanged), sizeof(E::stateObjectsChanged)},
        {Group::CloseOpenedObject, offsetof(E, closeOpenedObject), sizeof(E::closeOpenedObject)},
        {Group::PTCMode, offsetof(E, ptcMode), sizeof(E::ptcMode)},
        {Group::CleareConfigTV, offsetof(E, cleareConfigTV), sizeof(E::cleareConfigTV)},
        {Group::WS, offsetof(E, ws), sizeof(E::ws)},
        {Group::PanesWS, offsetof(E, panesWS), sizeof(E::panesWS)},
        {Group::RadioWS, offsetof(E, radioWS), sizeof(E::radioWS)},
        {Group::NeedUpdateObject, offsetof(E, needUpdateObject), sizeof(E::needUpdateObject)},
        {Group::ListSubWS, offsetof(E, listSubWS), sizeof(E::listSubWS)},
        {Group::PhoneLinesWS, offsetof(E, phoneLinesWS), sizeof(E::phoneLinesWS)},
        {Group::SoundMessagesWS, offsetof(E, soundMessagesWS), sizeof(E::soundMessagesWS)},
        {Group::NewDefExWS, offsetof(E, newDefExWS), sizeof(E::newDefExWS)},
        {Group::COC, offsetof(E, coc), sizeof(E::coc)},
        {Group::Ctrl, offsetof(E, ctrl), sizeof(E::ctrl)},
        {Group::CtrlRadioGroup, offsetof(E, ctrlRadioGroup), sizeof(E::ctrlRadioGroup)},
        {Group::CtrlEndPoint, offsetof(E, ctrlEndPoint), sizeof(E::ctrlEndPoint)},
        {Group::CtrlRadioPropertyesEx, offsetof(E, ctrlRadioPropertyesEx), sizeof(E::ctrlRadioPropertyesEx)},
        {Group::FDG, offsetof(E, fdg), sizeof(E::fdg)},
        {Group::OpenDG, offsetof(E, openDG), sizeof(E::openDG)},
        {Group::QSIGDG, offsetof(E, qsigDG), sizeof(E::qsigDG)},
        {Group::TCPDG, offsetof(E, tcpDG), sizeof(E::tcpDG)},
        {Group::SIPDG, offsetof(E, sipDG), sizeof(E::sipDG)},
        {Group::IAX2DG, offsetof(E, iax2DG), sizeof(E::iax2DG)},
        {Group::DG, offsetof(E, dg), sizeof(E::dg)},
        {Group::FDirectory, offsetof(E, fDirectory), sizeof(E::fDirectory)},
        {Group::PhoneLib, offsetof(E, phoneLib), sizeof(E::phoneLib)},
        {Group::FGroup, offsetof(E, fGroup), sizeof(E::fGroup)},
        {Group::GroupAbonent, offsetof(E, groupAbonent), sizeof(E::groupAbonent)},
        {Group::CfgSet, offsetof(E, cfgSet), sizeof(E::cfgSet)},
        {Group::CfgDevicesList, offsetof(E, cfgDevicesList), sizeof(E::cfgDevicesList)},
        {Group::GetAbonents, offsetof(E, getAbonents), sizeof(E::getAbonents)},
        {Group::Server, offsetof(E, server), sizeof(E::server)},
    };
    // The loop below indexes rows up to kGroupCount, so a list of another length must stop the
    // test before it can read past the end.
    ASSERT_EQ(sizeof rows / sizeof rows[0], mirel::editor::kGroupCount);
    // The running sum is where the next group has to begin. If a member were swapped, padded or
    // inserted between two groups, the following offset would no longer match it.
    size_t at = 0;
    for (size_t i = 0; i < mirel::editor::kGroupCount; ++i) {
        const mirel::editor::GroupSpec& g = mirel::editor::kGroupTable[i];
        EXPECT_EQ(rows[i].id, g.id) << g.setter;
        EXPECT_EQ(rows[i].offset, at) << g.setter;
        // The extra one is the user data pointer: a group with two functions takes three pointers,
        // 24 bytes where a pointer has 8.
        EXPECT_EQ(rows[i].size, (g.functions + 1u) * sizeof(void*)) << g.setter;
        at += rows[i].size;
    }
    // The sum must also reach the end of the struct, so a member added after the last group is
    // noticed. With 102 functions and 42 user data pointers that is 144 pointers.
    EXPECT_EQ(at, sizeof(E));
}
