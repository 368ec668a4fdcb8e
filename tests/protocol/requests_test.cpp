// Every admin request, byte for byte on the wire, and every refusal.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "dirnavigatorfactory.h"

#include "protocol_fixture.h"

using namespace prototest;
using mirel_test::ScriptedPeer;

namespace {

// The callback only satisfies the registration call. The tests learn about the connection by
// polling IsConnected, so nothing depends on when or on which thread it runs.
bool OnConnect(int, const char*, int, void*) { return true; }

// A process-wide client connected to a peer that reads `messages` requests.
class ConnectedClient {
public:
    // The whole script is queued before the peer starts: one 3/2 message out, then one read per
    // expected request, then a stall. `messages` must therefore equal the number of requests the
    // test will send, and a test that sends more needs a larger count here.
    ConnectedClient(const std::string& address, size_t messages) : m_peer(address, 62001)
    {
        m_peer.Send(Message(3, 2));
        for (size_t i = 0; i < messages; ++i)
            m_peer.ReadMessage();
        m_peer.Stall();
        m_started = m_peer.Start();
        ACreateAdminClient();
        AIniteCallbackConnect(&OnConnect, this);
        // The && chain skips the connect when the peer failed to start. A true return from the
        // connect call is not taken as a live connection, so the state is polled before the
        // fixture reports itself started.
        m_started = m_started && AConnectToMIRELByCharIP(address.c_str(), 3000, nullptr) &&
                    WaitUntil([] { return g_pRemoteAClient->IsConnected(); });
    }
    // The client is process-wide and would otherwise leak into the next test. This body runs
    // before the members are destroyed, so the client closes while the peer still exists.
    ~ConnectedClient() { ACloseAdminClient(); }
    bool Started() const { return m_started; }
    ScriptedPeer& Peer() { return m_peer; }

private:
    ScriptedPeer m_peer;
    bool m_started = false;
};

// The patterned copy record with its source and target folders set.
_NavigIdGUIDCopyToUTF8 CopyBetween(uint32_t srcProject, uint32_t srcSet, uint32_t dstProject, uint32_t dstSet)
{
    // Only the four folder ids are overwritten. The remaining fields keep pattern 4, so the
    // comparison also covers the parts of the record that the copy calls are not supposed to
    // touch.
    auto copy = Patterned<_NavigIdGUIDCopyToUTF8>(4);
    copy.srcProjectId = srcProject;
    copy.srcSetId = srcSet;
    copy.dstProjectId = dstProject;
    copy.dstSetId = dstSet;
    return copy;
}

// One row of the wire table. `expected` holds the complete message, header included, and `name` is
// what a failing check prints, since all rows share one loop.
struct RequestCase {
    const char* name;
    std::function<bool()> send;
    Bytes expected;
};

}  // namespace

// Sends every table row over a single connection and compares the received stream message by
// message. The rows are not independent: the stream is matched by position, and one row relies on
// the selection left by the row before it.
TEST(AdminRequests, EveryRequestByteExact)
{
    // Each record type gets its own pattern number, so a message built from the wrong record
    // differs in its bytes and not only in its command.
    auto id = Patterned<_NavigIdGUID>(1);
    auto idEx = Patterned<_NavigIdGUIDEX>(2);
    auto rename = Patterned<_NavigIdGUIDRenameUTF8>(3);
    auto copy = Patterned<_NavigIdGUIDCopyToUTF8>(4);
    auto property = Patterned<_NavigIdGUIDPropertyUTF8>(5);
    auto cs = Patterned<_NavigIdCS>(6);
    auto name = Patterned<_ConfigNameCSUTF8>(7);
    auto desc = Patterned<_ConfigNameCSUTF8>(8);
    _ACS_USER_DATA_UTF8 users[2] = {Patterned<_ACS_USER_DATA_UTF8>(9), Patterned<_ACS_USER_DATA_UTF8>(10)};
    // Both copies go out as command 0/26, so only the folder ids tell them apart. A copy to the
    // work set carries zero destination ids (5/7 to 0/0), and a copy to the repository carries
    // zero source ids (0/0 to 4/0).
    auto toWork = CopyBetween(5, 7, 0, 0);
    auto toRepo = CopyBetween(0, 0, 4, 0);
    unsigned char list[] = "10.0.0.1;";   // 9 bytes and its NUL

    // Value-initialising the record zeroes the fields that are not named here. For a user list the
    // parameters carry the count and the caller's number: ASendUserList(users, 2, 42) expects
    // access(2, 2, 42), followed by the two user records.
    auto access = [](uint32_t kind, uint32_t p1 = 0, uint32_t p2 = 0) {
        _CurAccessRequest r{};
        r.kind = kind;
        r.p1 = p1;
        r.p2 = p2;
        return BytesOf(r);
    };
    // The record is laid out by hand instead of through a struct, which pins the offsets. For the
    // call (2, 12, true), the first argument lands at offset 28, the second at 20 and the third at
    // 24; bytes 0 to 15 and 32 to 43 stay zero.
    Bytes unit(44, 0);
    std::memcpy(unit.data() + 16, U32(3).data(), 4);    // unit type: radio public
    std::memcpy(unit.data() + 20, U32(12).data(), 4);   // number
    std::memcpy(unit.data() + 24, U32(1).data(), 4);    // on
    std::memcpy(unit.data() + 28, U32(2).data(), 4);    // base
    _NavigIdGUID selected = Patterned<_NavigIdGUID>(11);
    // The request is expected to leave with `result` cleared whatever the caller had in it. The
    // same bytes are expected again from ARequestOpenConfig(nullptr), which reuses the stored
    // selection, so that row must stay after ARequestOpenSelectConfig.
    _NavigIdGUID selectedSent = selected;
    selectedSent.result = 0;
    // The range stops before the terminator. The expected messages append one zero byte
    // themselves, which shows that the calls add a NUL although the caller passes a length of 9.
    const Bytes list9(list, list + 9);

    // Row order matters, because the size checks at the end index rows 4, 24 and 29. Text lengths
    // in the login row count the NUL: "admin" and "" give 6 and 1 after the 600, followed by both
    // strings with their terminators. In the export rows the path does not appear in the expected
    // message; the first row's 77 travels in the header instead.
    const RequestCase cases[] = {
        {"AGetFullNameSpace", [] { return AGetFullNameSpace(); }, Message(0, 0)},
        {"AGetSrvrProperties", [] { return AGetSrvrProperties(); }, Message(0, 0)},
        {"ARequestNameSpace", [] { return ARequestNameSpace(); }, Message(0, 1)},
        {"AInsertProjectFolder", [&] { return AInsertProjectFolder(&name, &desc); },
         Message(0, 1, Concat({BytesOf(name), BytesOf(desc)}))},
        {"AInsertConfigSetFolder", [&] { return AInsertConfigSetFolder(&cs, &name, &desc); },
         Message(0, 2, Concat({BytesOf(cs), BytesOf(name), BytesOf(desc)}))},
        {"AInsertDefaultConfig", [&] { return AInsertDefaultConfig(&cs); }, Message(0, 3, BytesOf(cs))},
        {"ADeleteConfig", [&] { return ADeleteConfig(&idEx); }, Message(0, 4, BytesOf(idEx))},
        {"ARenameConfig", [&] { return ARenameConfig(&rename); }, Message(0, 5, BytesOf(rename))},
        {"ACopyAsConfig", [&] { return ACopyAsConfig(&rename); }, Message(0, 9, BytesOf(rename))},
        {"ADeleteConfigSetFolder", [&] { return ADeleteConfigSetFolder(&id); }, Message(0, 21, BytesOf(id))},
        {"ADeleteProjectFolder", [&] { return ADeleteProjectFolder(&id); }, Message(0, 22, BytesOf(id))},
        {"AGetRepositoryNameSpace", [] { return AGetRepositoryNameSpace(); }, Message(0, 23)},
        {"AGetWorkConfigSetNameSpace", [] { return AGetWorkConfigSetNameSpace(); }, Message(0, 24)},
        {"ASetConfigAsCurrent", [&] { return ASetConfigAsCurrent(&rename); }, Message(0, 25, BytesOf(rename))},
        {"ACopyConfigToWorkSet", [&] { return ACopyConfigToWorkSet(&toWork); }, Message(0, 26, BytesOf(toWork))},
        {"ACopyConfigToRepository", [&] { return ACopyConfigToRepository(&toRepo); },
         Message(0, 26, BytesOf(toRepo))},
        {"ASetDescriptionProjectFolder", [&] { return ASetDescriptionProjectFolder(&property); },
         Message(0, 27, BytesOf(property))},
        {"ASetDescriptionConfigSetFolder", [&] { return ASetDescriptionConfigSetFolder(&property); },
         Message(0, 27, BytesOf(property))},
        {"ASetDescriptionConfig", [&] { return ASetDescriptionConfig(&property); }, Message(0, 27, BytesOf(property))},
        {"ASetPTCEditMode", [] { return ASetPTCEditMode(); }, Message(0, 28, Bytes(40, 0))},
        {"ASetPTCViewMode", [] { return ASetPTCViewMode(); }, Message(0, 29, Bytes(40, 0))},
        {"ARenameProjectFolder", [&] { return ARenameProjectFolder(&rename); }, Message(0, 30, BytesOf(rename))},
        {"ARenameConfigSetFolder", [&] { return ARenameConfigSetFolder(&rename); }, Message(0, 31, BytesOf(rename))},
        {"AGetLogAddress", [&] { return AGetLogAddress(&id); }, Message(0, 41, BytesOf(id))},
        {"ASendLogAddress", [&] { return ASendLogAddress(&id, list, 9); },
         Message(0, 42, Concat({BytesOf(id), list9, Bytes{0}}))},
        {"AGetNotificationAddress", [&] { return AGetNotificationAddress(&id); }, Message(0, 43, BytesOf(id))},
        {"ASendNotificationAddress", [&] { return ASendNotificationAddress(&id, list, 9); },
         Message(0, 44, Concat({BytesOf(id), list9, Bytes{0}}))},
        {"ACopyAsProjectFolder", [&] { return ACopyAsProjectFolder(&rename); }, Message(0, 45, BytesOf(rename))},
        {"ACopyAsConfigSetFolder", [&] { return ACopyAsConfigSetFolder(&copy); }, Message(0, 46, BytesOf(copy))},
        {"ACopyAsConfigToOtherSetFolder", [&] { return ACopyAsConfigToOtherSetFolder(&copy); },
         Message(0, 47, BytesOf(copy))},
        {"AGetExportConfigByZip",
         [&] { return AGetExportConfigByZip(&idEx, reinterpret_cast<const unsigned char*>("/tmp/export.zip"), 15, 77); },
         Message(0, 50, Concat({BytesOf(idEx), U64(0)}), 0, 77)},
        {"AGetExportConfigSetByZip",
         [&] { return AGetExportConfigSetByZip(&idEx, reinterpret_cast<const unsigned char*>("/tmp/export.zip"), 15, 0); },
         Message(0, 51, Concat({BytesOf(idEx), U64(0)}))},
        {"ARequestDevicesState", [] { return ARequestDevicesState(); }, Message(1, 0)},
        {"ARequestOpenSelectConfig", [&] { return ARequestOpenSelectConfig(&selected); },
         Message(1, 2, BytesOf(selectedSent))},
        {"ARequestOpenConfig (null keeps the selection)", [] { return ARequestOpenConfig(nullptr); },
         Message(1, 10, BytesOf(selectedSent))},
        {"SetStateOnControllerRadioPublic", [] { return g_pRemoteAClient->SetStateOnControllerRadioPublic(2, 12, true); },
         Message(1, 5, unit)},
        {"SetSelectedConfigAsCurrent", [] { return g_pRemoteAClient->SetSelectedConfigAsCurrent(); }, Message(1, 20)},
        {"ASResetLogOutTimeSpane", [] { return ASResetLogOutTimeSpane(); }, Message(3, 4)},
        {"AGetSessionList", [] { return AGetSessionList(); }, Message(4, 0)},
        {"AGetUserList", [] { return AGetUserList(); }, Message(5, 2, access(2))},
        {"AOpenAccesMngToView", [] { return AOpenAccesMngToView(); }, Message(5, 2, access(0))},
        {"AOpenAccesMngToEdit", [] { return AOpenAccesMngToEdit(); }, Message(5, 2, access(1, 1))},
        {"AOpenUserList(true)", [] { return AOpenUserList(true); }, Message(5, 3, access(2))},
        {"AOpenUserList(false)", [] { return AOpenUserList(false); }, Message(5, 3, access(2))},
        {"AOpenAccessLists", [] { return AOpenAccessLists(false); }, Message(5, 3, access(6))},
        {"ASendUserList", [&] { return ASendUserList(users, 2, 42); },
         Message(5, 4, Concat({access(2, 2, 42), BytesOf(users)}))},
        {"ASendUserList of none", [&] { return ASendUserList(nullptr, 0, 5); }, Message(5, 4, access(2, 0, 5))},
        {"ALogIn", [] { return ALogIn("admin", "", 600); },
         Message(5, 0, Concat({U32(600), U32(6), U32(1), Bytes{'a', 'd', 'm', 'i', 'n', 0, 0}}))},
        {"ASendRawCommand", [] {
             // A raw command must arrive exactly as given, without a second header around it. The
             // buffer is a named local so that it outlives the call.
             Bytes raw = Message(3, 4);
             return ASendRawCommand(reinterpret_cast<char*>(raw.data()), static_cast<int>(raw.size()));
         },
         Message(3, 4)},
    };
    // The peer's read count comes from the table itself, so adding a row needs no second edit
    // here.
    const size_t n = std::size(cases);
    ConnectedClient client(Address(10), n);
    ASSERT_TRUE(client.Started()) << client.Peer().Error();
    Bytes expectedStream;
    for (const RequestCase& c : cases) {
        // A refused request is reported by name and the loop goes on. Its bytes are still added to
        // the expected stream, so the wait below then runs into its time limit and ends the test.
        EXPECT_TRUE(c.send()) << c.name;
        expectedStream.insert(expectedStream.end(), c.expected.begin(), c.expected.end());
    }
    // A send can return before the peer has read the bytes, so the received data is inspected only
    // once the full expected length has arrived.
    ASSERT_TRUE(client.Peer().WaitReceived(expectedStream.size(), std::chrono::seconds(5)));
    const std::vector<Bytes> got = SplitMessages(client.Peer().Received());
    // The count is a fatal check because the loop and the size checks below index `got` directly.
    ASSERT_EQ(got.size(), n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(got[i], cases[i].expected) << cases[i].name;
    // Key lengths, as a second view on the same bytes.
    EXPECT_EQ(got[4].size(), 24u + 500u);
    // The expected messages are built from the same structs as the sent ones, so a struct that
    // changed size would still compare equal. These literal sizes catch that: 24 of header, 28 of
    // record, 9 of text and 1 NUL make 62.
    EXPECT_EQ(got[24].size(), 24u + 28u + 9u + 1u);
    EXPECT_EQ(got[29].size(), 24u + 516u);
}

// Each call must return false and also leave the wire untouched. The second half is shown by
// sending one valid request afterwards and finding it alone in the received data.
TEST(AdminRequests, RefusalsSendNothing)
{
    auto id = Patterned<_NavigIdGUID>(1);
    // The ids break the rule for each direction: this copy names target project 3, where a copy to
    // the work set wants zeros, and `fromWork` names source project 5, where a copy to the
    // repository wants zeros.
    auto copy = CopyBetween(5, 7, 3, 0);
    auto fromWork = CopyBetween(5, 0, 4, 0);
    _ACS_GROUP_DATA groups[2] = {};
    _ACS_USERREF_DATA refs[3] = {};
    unsigned char list[] = "1.2.3.4;";
    _NavigIdImportCfgUTF8 imp{};
    _NavigIdGUIDEX idEx{};
    _ACS_USER_DATA_UTF8 oneUser{};   // the count claims far more than exist

    // Several rows are valid except for one argument. With 2 groups and 3 references the right
    // byte count is 2 * 84 + 3 * 12 = 204, so one row passes 10 with real arrays and the next
    // passes 204 with null groups. The oversized counts must be refused before the data is read,
    // because the buffers behind them are tiny.
    const std::pair<const char*, std::function<bool()>> refusals[] = {
        {"null record", [] { return ARenameConfig(nullptr); }},
        {"null name", [] { return AInsertProjectFolder(nullptr, nullptr); }},
        {"null parent", [] { return AInsertConfigSetFolder(nullptr, nullptr, nullptr); }},
        {"null list", [&] { return ASendLogAddress(&id, nullptr, 3); }},
        {"copy to work set with a target", [&] { return ACopyConfigToWorkSet(&copy); }},
        {"copy to repository from a set", [&] { return ACopyConfigToRepository(&fromWork); }},
        {"server properties", [] { return ASetSrvrProperties(nullptr); }},
        {"groups alone", [&] { return g_pRemoteAClient->AccessSendArrGroups(groups, 2, 0); }},
        {"user refs alone", [&] { return g_pRemoteAClient->AccessSendArrUsersRef(refs, 3); }},
        {"groups and refs, wrong byte count",
         [&] { return g_pRemoteAClient->SendGroupAndRefUsers(groups, 2, 0, refs, 3, 10); }},
        {"groups and refs, null groups",
         [&] { return g_pRemoteAClient->SendGroupAndRefUsers(nullptr, 2, 0, refs, 3, 2 * 84 + 3 * 12); }},
        {"save without records", [] { return g_pRemoteAClient->SaveAccessProperty(2, nullptr, 1, 980, 0, 0, 0); }},
        {"save of another kind", [] { return g_pRemoteAClient->SaveAccessProperty(4, nullptr, 0, 0, 0, 0, 0); }},
        {"user list beyond the length field", [&] { return ASendUserList(&oneUser, 3000000, 0); }},
        {"address list beyond the length field", [&] { return ASendLogAddress(&id, list, 0x7FFFFFF0u); }},
        {"export path of 7 bytes", [&] { return AGetExportConfigByZip(&idEx, reinterpret_cast<const unsigned char*>("/a/b.zi"), 7, 0); }},
        {"import path of 2 bytes", [&] { return ASendImportConfigByZip(&imp, reinterpret_cast<const unsigned char*>("/a"), 2, 0); }},
        {"login without user", [] { return ALogIn("", "x", 0); }},
        {"raw command of 0 bytes", [] { return ASendRawCommand(nullptr, 0); }},
    };
    // The peer reads one message only, the valid request sent after all the refusals.
    ConnectedClient client(Address(11), 1);
    ASSERT_TRUE(client.Started()) << client.Peer().Error();
    for (const auto& r : refusals)
        EXPECT_FALSE(r.second()) << r.first;
    // The next message is the first thing on the wire.
    ASSERT_TRUE(ASResetLogOutTimeSpane());
    // A message without payload is just its 24-byte header.
    ASSERT_TRUE(client.Peer().WaitReceived(24, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Had a refused call sent anything, its bytes would stand ahead of this message and the
    // comparison would fail.
    EXPECT_EQ(client.Peer().Received(), Message(3, 4));
}

// Covers two states in turn: no client object at all, then a client that exists but has never
// connected. The calls must return false in both instead of dereferencing a null client or
// queueing a request.
TEST(AdminRequests, NothingWithoutAClient)
{
    // The client pointer is global, so anything an earlier test left behind is closed first; the
    // checks below mean nothing while a client exists.
    ACloseAdminClient();
    ASSERT_EQ(g_pRemoteAClient, nullptr);
    _NavigIdGUID id{};
    EXPECT_FALSE(AGetFullNameSpace());
    EXPECT_FALSE(ASResetLogOutTimeSpane());
    EXPECT_FALSE(ASendRawCommand(nullptr, 0));
    EXPECT_FALSE(AGetLogAddress(&id));
    EXPECT_FALSE(AShutdown());
    EXPECT_FALSE(AConnectToMIRELByCharIP("127.0.3.12", 1000, nullptr));
    EXPECT_FALSE(ASetSrvrProperties(nullptr));
    AIniteCallbackConnect(&OnConnect, nullptr);   // does nothing, no crash

    EXPECT_EQ(ACreateAdminClient(), 1);
    CASClient* first = g_pRemoteAClient.Use().get();
    EXPECT_FALSE(ASetSrvrProperties(nullptr));
    EXPECT_FALSE(AGetFullNameSpace()) << "not connected";
    // Only a dotted quad is tried; nothing else becomes an address.
    for (const char* text : {"", "server", "127.1", "0x7f.0.0.1", "127.0.0.256", " 127.0.3.13"}) {
        // Some of these, such as "127.1" and "0x7f.0.0.1", are forms that inet_aton accepts, so
        // they show that the parsing here is stricter. The state check adds that no connection
        // attempt was begun.
        EXPECT_FALSE(AConnectToMIRELByCharIP(text, 1000, nullptr)) << text;
        EXPECT_EQ(g_pRemoteAClient->State(), kClientDisconnected) << text;
    }
    EXPECT_FALSE(AConnectToMIRELByCharIP(nullptr, 1000, nullptr));
    // Creating a client while one exists still returns 1 and leaves a usable pointer.
    EXPECT_EQ(ACreateAdminClient(), 1);
    EXPECT_NE(g_pRemoteAClient, nullptr);
    (void)first;
    // The count is taken after two creations, so it pins both the set of registered types and that
    // repeating the creation leaves it at 21.
    EXPECT_EQ(g_factoryAS.registeredCount(), 21u);
    ACloseAdminClient();
    EXPECT_EQ(g_pRemoteAClient, nullptr);
}
