// The object families over loopback against the test editor server: open to
// edit, get, save, commit, release, and the stored object shows the change;
// and the answer shapes at their exact size, one byte short and one over,
// fed through the session without a socket.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "eclientsession.h"
#include "editor_server.h"
#include "esclient.h"
#include "wire_bytes.h"

using mirel_test::EditorServer;

namespace {

// Checks the editor client's object families in three ways: answers built by hand and fed through
// a session, edit rounds against a server process, and requests compared with what that server
// recorded. Every family callback ends in Note, which appends one entry to each of four vectors
// and wakes a waiting test; the connect, login and configuration text callbacks raise counters
// instead. In the rounds a test sends a request, waits until the number of entries has grown by
// one and reads the last entry.
struct Seen {
    std::mutex m;
    std::condition_variable cv;
    int connected = 0;
    int opened = -1;            // edit flag of the last opened callback
    std::vector<uint32_t> statuses;
    std::vector<uint32_t> steps;
    std::vector<uint32_t> lengths;
    std::vector<uint8_t> firstBytes;
    std::string text1, text2;
    unsigned selector = 0, count = 0;
    int events = 0;

    // Takes the lock itself, so a caller must have released it first: std::mutex is not recursive.
    // All four vectors get an entry on every call, with 0 in firstBytes when there is no record,
    // so one index means the same answer in each. A rec that is not null must point to at least
    // one readable byte.
    void Note(const _CurObjectResponse* r, const void* rec)
    {
        std::lock_guard<std::mutex> lock(m);
        statuses.push_back(r->status);
        steps.push_back(r->step);
        lengths.push_back(r->length);
        firstBytes.push_back(rec ? *static_cast<const uint8_t*>(rec) : 0);
        cv.notify_all();
    }
    // n is the total since the Seen was made, not the number of new answers, so a total already
    // reached returns true at once. The predicate is tested again after each wake-up, which covers
    // spurious ones and the notifications of the connection callbacks; false means that ms ran
    // out.
    bool WaitFor(size_t n, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return statuses.size() >= n; });
    }
};

Seen& Of(void* ud) { return *static_cast<Seen*>(ud); }

// Only code 0 counts as progress in connected, but every code raises events. An error code thus
// shows up as one more event with connected unchanged.
bool OnConnect(int code, const char*, int, void* ud)
{
    std::lock_guard<std::mutex> lock(Of(ud).m);
    if (code == 0)
        ++Of(ud).connected;
    ++Of(ud).events;
    Of(ud).cv.notify_all();
    return true;
}
// Login shares the counter with connect and configuration text, so a test reads progress as 1, 2,
// 3 and has to make the steps in that order.
bool OnLogin(int, unsigned, _ACS_USER_PERMISSION_UTF8*, void* ud)
{
    std::lock_guard<std::mutex> lock(Of(ud).m);
    ++Of(ud).connected;
    Of(ud).cv.notify_all();
    return true;
}
bool OnText(int, const void*, unsigned long, void* ud)
{
    std::lock_guard<std::mutex> lock(Of(ud).m);
    ++Of(ud).connected;
    Of(ud).cv.notify_all();
    return true;
}
// opened is set before Note, so the lock and wake-up in Note make it visible to a test that
// returns from WaitFor. The null record leaves 0 in firstBytes.
bool OnOpened(_CurObjectResponse* r, bool edit, void* ud)
{
    Of(ud).opened = edit ? 1 : 0;
    Of(ud).Note(r, nullptr);
    return true;
}
bool OnRecord(_CurObjectResponse* r, void* rec, void* ud)
{
    Of(ud).Note(r, rec);
    return true;
}
bool OnAck(_CurObjectResponse* r, void* ud)
{
    Of(ud).Note(r, nullptr);
    return true;
}
// Only the first element is looked at; the number of elements is dropped here, and the tests look
// at r->length instead.
bool OnArray(_CurObjectResponse* r, void* first, unsigned, void* ud)
{
    Of(ud).Note(r, first);
    return true;
}
bool OnSound(_CurObjectResponse* r, void* volumes, void*, void* ud)
{
    Of(ud).Note(r, volumes);
    return true;
}
// The texts are copied before Note adds its entry, so once WaitFor returns they belong to that
// answer. The inner block ends the first lock before Note takes the same mutex; the other handlers
// with an inner block have it for the same reason.
bool OnCocProperty(_CurObjectResponse* r, _COC_PROPERTY_TX_UTF8* rec, std::string* t1, std::string* t2, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).text1 = *t1;
        Of(ud).text2 = *t2;
    }
    Of(ud).Note(r, rec);
    return true;
}
bool OnLegal(_CurObjectResponse* r, unsigned, unsigned selector, unsigned count, unsigned char* data, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).selector = selector;
        Of(ud).count = count;
    }
    Of(ud).Note(r, data);
    return true;
}

bool OnValue(_CurObjectResponse* r, unsigned value, unsigned char* data, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = value;
    }
    Of(ud).Note(r, data);
    return true;
}
bool OnSigned(_CurObjectResponse* r, int value, unsigned char* data, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = static_cast<unsigned>(value);
    }
    Of(ud).Note(r, data);
    return true;
}
bool OnAssigned(_CurObjectResponse* r, unsigned ids, unsigned* first, unsigned, unsigned char*, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = ids;
    }
    Of(ud).Note(r, first);
    return true;
}

// Takes two lists: count gets the length of the first and selector that of the second, so one
// directory with three phones reads as count 1 and selector 3. Only the start of the first list
// reaches Note, so firstBytes says nothing about the second.
bool OnFive(_CurObjectResponse* r, void* first, unsigned n, void*, unsigned m, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = n;
        Of(ud).selector = m;
    }
    Of(ud).Note(r, first);
    return true;
}
// This shape has no number for its first part, so only selector changes and count keeps what an
// earlier answer left. A phone library with three phones gives selector 3.
bool OnFour(_CurObjectResponse* r, void* first, void*, unsigned m, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).selector = m;
    }
    Of(ud).Note(r, first);
    return true;
}
bool OnStations(_CurObjectResponse* r, unsigned count, const unsigned char* data, unsigned, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = count;
    }
    Of(ud).Note(r, data);
    return true;
}

bool OnBytes(_CurObjectResponse* r, unsigned char* data, unsigned, void* ud)
{
    Of(ud).Note(r, data);
    return true;
}
bool OnOpenedDG(_CurObjectResponse* r, unsigned, bool edit, void* ud)
{
    return OnOpened(r, edit, ud);
}
bool OnSystems(_CurObjectResponse* r, unsigned, void* systems, unsigned n, void*, unsigned m, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = n;
        Of(ud).selector = m;
    }
    Of(ud).Note(r, systems);
    return true;
}
bool OnFull(_CurObjectResponse* r, void* property, void*, unsigned n, unsigned char*, unsigned m, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = n;
        Of(ud).selector = m;
    }
    Of(ud).Note(r, property);
    return true;
}
bool OnConfig(_CurObjectResponse* r, void* property, unsigned char*, unsigned n, unsigned long, void* ud)
{
    {
        std::lock_guard<std::mutex> lock(Of(ud).m);
        Of(ud).count = n;
    }
    Of(ud).Note(r, property);
    return true;
}

// The handlers above take void pointers for the records; each is registered
// through an adapter of the callback's own type, so the session calls a
// function of exactly the type it was given.
template <class Sig>
struct Adapt;
template <class R, class... A>
struct Adapt<R (*)(A...)> {
    template <auto F>
    static R Call(A... a)
    {
        return F(a...);
    }
};
template <class Sig, auto F>
constexpr Sig As = &Adapt<Sig>::template Call<F>;

void RegisterFamilies(CESClient& c, Seen& s)
{
    c.SetCallbackDG(&OnOpenedDG, As<DGConfigCallback, &OnConfig>,
                    As<DGConfigCallback, &OnConfig>, &OnAck, &s);
    c.SetCallbackTCPDG(As<DGPropertyCallback, &OnRecord>, As<TCPRemoteSystemsCallback, &OnSystems>,
                       As<TCPLocalInterfacesCallback, &OnArray>, &OnAck, &s);
    c.SetCallbackQSIGDG(As<DGPropertyCallback, &OnRecord>, &OnBytes,
                        As<QSIGAbonentsCallback, &OnArray>, As<QSIGFullConfigCallback, &OnFull>,
                        &OnAck, &s);
    c.SetCallbackSIPDG(As<DGPropertyCallback, &OnRecord>, &OnAck, &s);
    c.SetCallbackIAX2DG(As<DGPropertyCallback, &OnRecord>, &OnAck, &s);
    c.SetCallbackFDG(&OnOpened, As<RemoteSystemsCallback, &OnArray>, &OnAck, &s);
    c.SetCallbackFDirectory(&OnOpened, As<DirectoryListCallback, &OnFive>, &OnAck, &s);
    c.SetCallbackPhoneLib(&OnOpened, As<PhoneLibDirectoryCallback, &OnFour>, &OnStations, &OnAck, &s);
    c.SetCallbackFGroup(&OnOpened, As<GroupListCallback, &OnFive>, &OnAck, &s);
    c.SetCallbackGroup(&OnOpened, As<GroupPropertyCallback, &OnFour>, nullptr, nullptr, nullptr, &OnAck,
                       &s);
    c.SetCallbackCtrl(&OnOpened, As<CtrlPropertyCallback, &OnRecord>,
                      As<CtrlTuneCallback, &OnRecord>, &OnValue, &OnSigned,
                      As<CtrlTelephonyCallback, &OnRecord>, &OnValue,
                      As<CtrlInternalAbonentsCallback, &OnArray>, &OnAssigned, &OnAck, &s);
    c.SetCallbackCtrlRadioGroup(As<CtrlRadioGroupsCallback, &OnArray>, &s);
    c.SetCallbackCtrlEndPoint(As<CtrlEndPointCallback, &OnRecord>, &s);
    c.SetCallbackCtrlRadioPropertyesEx(As<CtrlRadioPropertiesCallback, &OnRecord>, &s);
    c.SetCallbackServer(&OnOpened, As<ServerPropertyCallback, &OnRecord>, &OnAck, &s);
    c.SetCallbackCOC(&OnOpened, &OnCocProperty, &OnLegal, &OnAck, &s);
    c.SetCallbackWS(&OnOpened, As<WSStateArrangeCallback, &OnArray>, nullptr, nullptr, nullptr, nullptr,
                    As<PhoneControllersCallback, &OnArray>, nullptr, nullptr,
                    As<WSDefExCallback, &OnRecord>, As<WSSoundCallback, &OnSound>, &OnAck,
                    &s);
}

// An object answer (group 1) of the editor server.
std::vector<uint8_t> Message(unsigned command, const std::vector<uint8_t>& payload)
{
    return mirel_test::Message(1, command, payload, 0, 0, kMagicEditorServer);
}

// Lays out a command 5 answer: 44 bytes that are zero except for the type at 24 and the mode at
// 32, then the GUID as text with its end zero. That is 44 + 38 + 1 = 83 bytes. Mode 1 reaches
// OnOpened as edit.
std::vector<uint8_t> OpenAnswer(uint32_t type, uint32_t mode)
{
    std::vector<uint8_t> p(44);
    std::memcpy(p.data() + 24, &type, 4);
    std::memcpy(p.data() + 32, &mode, 4);
    const std::string guid = "{c0000000-0000-4000-8000-000000000002}";
    p.insert(p.end(), guid.begin(), guid.end());
    p.push_back(0);
    return Message(5, p);
}

// The 48-byte head is cleared again after the fill, so a first byte of 0x5A proves that a pointer
// into the data behind it reached the callback. The word at 44 serves two ends: a result code for
// commits and the second count for lists.
std::vector<uint8_t> PartAnswer(unsigned command, uint32_t type, uint32_t part, size_t data, uint32_t result = 0,
                                uint32_t value = 0)
{
    std::vector<uint8_t> p(48 + data, 0x5A);
    std::memset(p.data(), 0, 48);
    std::memcpy(p.data() + 32, &type, 4);
    std::memcpy(p.data() + 36, &part, 4);
    std::memcpy(p.data() + 40, &value, 4);
    std::memcpy(p.data() + 44, &result, 4);
    return Message(command, p);
}

}  // namespace

TEST(EditorFamilies, AnswerShapesAtTheirSizeOneShortAndOneOver)
{
    Seen s;
    CESClient client;
    CESClientSession session;
    client.SetCallbackConnect(&OnConnect, &s);
    RegisterFamilies(client, s);
    session.SetCallbackCommon(&CESClient::ES_CommServConnetCallback, &CESClient::ES_CommServGetNavigCallback,
                              &CESClient::ES_CommServGetConfigTreeCallback, &CESClient::ES_CommServGetConfigNSCallback,
                              &CESClient::ES_CommServGetObjectCallback, nullptr, &CESClient::ES_CommServEnterCallback,
                              &client);
    auto feed = [&](const std::vector<uint8_t>& m) { return session.Consume(m.data(), m.size()); };
    struct Case {
        const char* what;
        uint32_t type;
        unsigned command;
        uint32_t part;
        size_t data;
        uint32_t result;
        uint32_t status;       // the response's status
        uint32_t step;         // the response's step
        bool record;           // a record reached the callback
    } cases[] = {
        {"server property", 115, 6, 2, 492, 0, 0, 3, true},
        {"server property short", 115, 6, 2, 491, 0, 1003, 3, false},
        {"server property over", 115, 6, 2, 493, 0, 1003, 3, false},
        {"server commit with result", 115, 8, 6, 0, 9, 9, 6, false},
        {"server commit longer", 115, 8, 6, 4, 9, 9, 6, false},
        {"workstation definition", 121, 6, 11, 700, 0, 0, 11, true},
        {"workstation definition short", 121, 6, 11, 699, 0, 1003, 11, false},
        {"workstation definition over", 121, 6, 11, 701, 0, 1003, 11, false},
        {"workstation sound", 121, 6, 10, 19928, 0, 0, 11, true},
        {"workstation sound short", 121, 6, 10, 19927, 0, 1003, 11, false},
        {"workstation arrangement of two", 121, 6, 12, 2160, 0, 0, 12, true},
        {"workstation arrangement empty", 121, 6, 12, 0, 0, 0, 12, false},
        {"workstation commit", 121, 8, 25, 0, 5, 5, 25, false},
        {"workstation commit over", 121, 8, 25, 28, 5, 1003, 25, false},
        {"workstation save", 121, 7, 11, 0, 0, 0, 11, false},
        {"controller property", 120, 6, 2, 2632, 0, 0, 2, true},
        {"controller property short", 120, 6, 2, 2628, 0, 1003, 2, false},
        {"controller property saved", 120, 7, 3, 2632, 0, 0, 3, true},
        {"controller end point over", 120, 6, 23, 245, 0, 1003, 23, false},
        {"controller legal types", 120, 6, 6, 4, 0, 0, 6, false},
        {"controller legal types short", 120, 6, 6, 3, 0, 1003, 6, false},
        {"controller radio groups", 120, 6, 9, 4 + 504, 0, 0, 9, true},
        {"controller internal abonents claiming more", 120, 6, 17, 4 + 244, 0, 1003, 17, false},
        {"controller radio change", 120, 7, 10, 4 + 3, 0, 0, 10, true},
        {"controller commit", 120, 8, 22, 0, 3, 3, 22, false},
        {"gateway property", 104, 6, 2, 500, 0, 0, 2, true},
        {"gateway property over", 104, 6, 15, 501, 0, 1003, 15, false},
        {"gateway commit", 104, 8, 14, 0, 4, 4, 14, false},
        {"gateway SIP save", 104, 7, 15, 0, 0, 0, 15, false},
        {"gateway QSIG full too short", 104, 6, 11, 507, 0, 1003, 11, false},
        {"gateway configuration too short", 104, 6, 17, 503, 0, 1003, 17, false},
        {"gateway SIP property", 104, 6, 15, 500, 0, 0, 15, true},
        {"gateway IAX2 property short", 104, 6, 16, 499, 0, 1003, 16, false},
        {"controller radio properties", 120, 6, 25, 16, 0, 0, 25, true},
        {"controller radio properties over", 120, 6, 25, 17, 0, 1003, 25, false},
        {"controller tuning short", 120, 6, 4, 7207, 0, 1003, 4, false},
        {"COC legal types without their count", 112, 6, 4, 7, 0, 1003, 4, false},
        // The filler makes every count 0x5A5A5A5A: far beyond the bytes.
        {"TCP remote systems counted beyond the bytes", 104, 6, 3, 12, 0, 1003, 3, false},
        {"QSIG abonents counted beyond the bytes", 104, 6, 9, 44, 0, 1003, 9, false},
        {"QSIG full configuration counted beyond the bytes", 104, 6, 11, 512, 0, 1003, 11, false},
    };
    ASSERT_EQ(feed(OpenAnswer(115, 1)), 0);
    ASSERT_EQ(s.opened, 1);
    uint32_t opened = 115;
    for (const Case& c : cases) {
        if (c.type != opened) {
            ASSERT_EQ(feed(OpenAnswer(c.type, 1)), 0);
            opened = c.type;
        }
        const size_t before = s.statuses.size();
        ASSERT_EQ(feed(PartAnswer(c.command, c.type, c.part, c.data, c.result)), 0) << c.what;
        ASSERT_EQ(s.statuses.size(), before + 1) << c.what;
        EXPECT_EQ(s.statuses.back(), c.status) << c.what;
        EXPECT_EQ(s.steps.back(), c.step) << c.what;
        EXPECT_EQ(s.firstBytes.back() == 0x5A, c.record) << c.what;
    }
    // The lists whose counts travel in the echoed address (value, last word).
    struct ListCase {
        const char* what;
        uint32_t type, part;
        size_t data;
        uint32_t value, last;
        uint32_t status;
        bool record;
    } lists[] = {
        {"directories", 99, 2, 2 * 488, 2, 0, 0, true},
        {"directories short", 99, 2, 2 * 488 - 1, 2, 0, 1003, false},
        {"directories and phones", 99, 2, 488 + 640, 1, 1, 0, true},
        {"counts beyond the bytes", 99, 2, 488, 0xFFFFFFFFu, 0xFFFFFFFFu, 1003, false},
        {"group folder", 108, 2, 496 + 660, 1, 1, 0, true},
        {"group members", 122, 3, 496 + 2 * 660, 1, 2, 0, true},
        {"group without members", 122, 3, 0, 0, 0, 0, false},
        {"phone library", 118, 4, 488 + 640, 1, 1, 0, true},
        {"phone stations without bytes", 118, 5, 4, 0, 0, 0, false},
        {"phone stations short", 118, 5, 3, 0, 0, 1003, false},
        {"assigned abonents", 120, 18, 2 * 4 + 10, 2, 10, 0, true},
        {"assigned abonents claiming more names", 120, 18, 2 * 4 + 9, 2, 10, 1003, false},
        {"assigned abonents claiming more ids", 120, 18, 2 * 4 + 10, 3, 10, 1003, false},
        {"group members claiming more", 122, 3, 496 + 2 * 660 - 1, 1, 2, 1003, false},
    };
    for (const ListCase& c : lists) {
        if (c.type != opened) {
            ASSERT_EQ(feed(OpenAnswer(c.type, 1)), 0);
            opened = c.type;
        }
        const size_t before = s.statuses.size();
        ASSERT_EQ(feed(PartAnswer(6, c.type, c.part, c.data, c.last, c.value)), 0) << c.what;
        ASSERT_EQ(s.statuses.size(), before + 1) << c.what;
        EXPECT_EQ(s.statuses.back(), c.status) << c.what;
        EXPECT_EQ(s.firstBytes.back() == 0x5A, c.record) << c.what;
    }
    // A step no row knows is a protocol error and no callback.
    ASSERT_EQ(feed(OpenAnswer(121, 1)), 0);
    const int events = s.events;
    const size_t before = s.statuses.size();
    ASSERT_EQ(feed(PartAnswer(7, 121, 9, 0)), 0);
    EXPECT_EQ(s.statuses.size(), before);
    EXPECT_EQ(s.events, events + 1);
}

TEST(EditorFamilies, GatewayAcknowledgementsGoToTheProtocolOfTheirStep)
{
    // Each gateway group with its own user data, so the one that answered
    // is known by where the acknowledgement was noted.
    Seen connect, tcp, qsig, sip, iax2, dg;
    CESClient client;
    CESClientSession session;
    client.SetCallbackConnect(&OnConnect, &connect);
    client.SetCallbackDG(&OnOpenedDG, nullptr, nullptr, &OnAck, &dg);
    client.SetCallbackTCPDG(nullptr, nullptr, nullptr, &OnAck, &tcp);
    client.SetCallbackQSIGDG(nullptr, nullptr, nullptr, nullptr, &OnAck, &qsig);
    client.SetCallbackSIPDG(nullptr, &OnAck, &sip);
    client.SetCallbackIAX2DG(nullptr, &OnAck, &iax2);
    session.SetCallbackCommon(&CESClient::ES_CommServConnetCallback, &CESClient::ES_CommServGetNavigCallback,
                              &CESClient::ES_CommServGetConfigTreeCallback, &CESClient::ES_CommServGetConfigNSCallback,
                              &CESClient::ES_CommServGetObjectCallback, nullptr, &CESClient::ES_CommServEnterCallback,
                              &client);
    auto feed = [&](const std::vector<uint8_t>& m) { return session.Consume(m.data(), m.size()); };
    ASSERT_EQ(feed(OpenAnswer(104, 1)), 0);
    const size_t opened = dg.statuses.size();
    struct Case {
        const char* what;
        unsigned command;
        uint32_t part;
        uint32_t result;  // a commit's result is its status; a save is acknowledged with 0
        Seen* group;
    } cases[] = {
        {"TCP property saved", 7, 2, 0, &tcp},
        {"QSIG property saved", 7, 8, 0, &qsig},
        {"QSIG configuration saved", 7, 10, 0, &qsig},
        {"SIP property saved", 7, 15, 0, &sip},
        {"IAX2 property saved", 7, 16, 0, &iax2},
        {"configuration saved", 7, 18, 0, &dg},
        {"number plan saved", 7, 20, 0, &dg},
        {"committed with its result", 8, 14, 4, &dg},
    };
    Seen* groups[] = {&tcp, &qsig, &sip, &iax2, &dg};
    for (const Case& c : cases) {
        size_t before[5];
        for (int i = 0; i < 5; ++i)
            before[i] = groups[i]->statuses.size();
        ASSERT_EQ(feed(PartAnswer(c.command, 104, c.part, 0, c.result)), 0) << c.what;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(groups[i]->statuses.size(), before[i] + (groups[i] == c.group ? 1 : 0)) << c.what;
        EXPECT_EQ(c.group->steps.back(), c.part) << c.what;
        EXPECT_EQ(c.group->statuses.back(), c.result) << c.what;
    }
    EXPECT_GT(dg.statuses.size(), opened);
}

// Runs the families through open, save, commit and read against one server, so later parts see the
// state that earlier parts left. The address differs from the other server test's, so both servers
// can hold port 3000 at the same time.
TEST(EditorFamilies, RoundTripsChangeTheServersObjects)
{
    EditorServer server("127.0.12.8");
    ASSERT_TRUE(server.ok());
    Seen s;
    CESClient c;
    c.SetCallbackConnect(&OnConnect, &s);
    c.SetCallbackLogin(&OnLogin, &s);
    c.SetCallbackConfigTV(&OnText, &s);
    RegisterFamilies(c, s);
    ASSERT_TRUE(c.Connect2(server.host().c_str(), 3000, nullptr));
    auto wait = [&](int n) {
        std::unique_lock<std::mutex> lock(s.m);
        return s.cv.wait_for(lock, std::chrono::seconds(5), [&] { return s.connected >= n; });
    };
    ASSERT_TRUE(wait(1));
    ASSERT_TRUE(c.Login("admin", "Admin123!", 0));
    ASSERT_TRUE(wait(2));
    _NavigIdGUID id{0, 1, 1, Str2Uuid("{30000000-0000-4000-8000-000000000001}")};
    ASSERT_TRUE(c.RequestOpenSelectConfig(&id));
    ASSERT_TRUE(wait(3));

    // Server: property saved, committed, read back when opened to view.
    size_t n = s.statuses.size();
    ASSERT_TRUE(c.ServerOpenToEdit(0x10));
    // n is the running total of family answers. A request that is answered raises it by one before
    // the wait; ReleaseObject and refused calls do not. A new request added without its own ++n
    // would let the next wait return too early.
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.opened, 1);
    // A copy, because Current() follows the object opened last and this GUID is needed until the
    // commit.
    const _GUID srv = c.Current().objectGuid;
    // The fill byte comes back in firstBytes when the record is read. Each family below fills its
    // records with another byte, so that a leftover answer from one does not pass for another.
    std::vector<uint8_t> prop(492, 0x21);
    ASSERT_TRUE(c.ServerSaveProperty(srv, reinterpret_cast<_CONTROL_PROPERTY_UTF8*>(prop.data())));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.ServerCommiteChanges(srv));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.ReleaseObject());
    ASSERT_TRUE(c.ServerOpenToView(0x10));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.opened, 0);
    ASSERT_TRUE(c.ServerGetProperty(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.firstBytes.back(), 0x21);

    // Workstation: definition and an arrangement of two records.
    ASSERT_TRUE(c.WSOpenToEdit(0x12));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID ws = c.Current().objectGuid;
    std::vector<uint8_t> def(700, 0x33);
    ASSERT_TRUE(c.WSSaveDef(ws, reinterpret_cast<_WS_DEFEX_UTF8*>(def.data())));
    ASSERT_TRUE(s.WaitFor(++n));
    std::vector<uint8_t> arr(2 * 1080, 0x44);
    ASSERT_TRUE(c.WSSaveStateArrange(ws, reinterpret_cast<_WS_STATE_ARRANGE_UTF8*>(arr.data()), 2));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.WSCommiteChanges(ws));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.steps.back(), 25u);
    ASSERT_TRUE(c.WSOpenToView(0x12));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.WSGetDef(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.firstBytes.back(), 0x33);
    ASSERT_TRUE(c.WSGetStateArrange(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    // For an arrangement, length is the number of records, 2, and not their 2160 bytes. The remote
    // systems further down report bytes instead.
    EXPECT_EQ(s.lengths.back(), 2u);
    EXPECT_EQ(s.firstBytes.back(), 0x44);
    ASSERT_TRUE(c.WSGetSound(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.steps.back(), 11u);
    // A last argument of 19 is refused, while the request test sends 18. Refused calls get no
    // answer, so n is not raised.
    EXPECT_FALSE(c.WSGetOneSoundMessages(ws, 1, 19));
    EXPECT_FALSE(c.SaveWSProperty(ws, 9, nullptr, 0, 0));

    // COC: the property with its texts both ways, the legal types.
    ASSERT_TRUE(c.COCOpenToEdit(0x19));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID coc = c.Current().objectGuid;
    ASSERT_TRUE(c.COCGetProperty(coc));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.text1, "опции=1");
    EXPECT_EQ(s.steps.back(), 3u);
    _COC_PROPERTY_UTF8 rec{};
    WriteTextField(rec.property, "КОЦ новый");
    ASSERT_TRUE(c.COCSavePropertyAndOptions(coc, &rec, "abc", "de"));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.COCCommiteChanges(coc));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.COCGetProperty(coc));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.text1, "abc");
    EXPECT_EQ(s.text2, "de");
    ASSERT_TRUE(c.COCGetLegalCtrlTypes(coc, 7));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.selector, 7u);
    EXPECT_EQ(s.count, 5u);

    // Controller: property echoed by its save, names, a new radio group,
    // the assigned abonents, committed and read back.
    ASSERT_TRUE(c.CtrlOpenToEdit(0x13, 2));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID ctrl = c.Current().objectGuid;
    std::vector<uint8_t> cp(2632, 0x55);
    // The save is answered with the saved record at step 3, so 0x55 can be seen before the commit.
    ASSERT_TRUE(c.CtrlSendProperty(ctrl, reinterpret_cast<_CTRL_PROPERTY_UTF8*>(cp.data())));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.steps.back(), 3u);
    EXPECT_EQ(s.firstBytes.back(), 0x55);
    // Two names, each closed by a zero, in 5 bytes. The number passed has to match them: 3 is
    // refused by the client, 2 is sent and comes back as count.
    unsigned char names[] = {'a', 0, 'b', 'c', 0};
    EXPECT_FALSE(c.CtrlSendAbonentsNamesList(ctrl, 3, names, sizeof names));
    ASSERT_TRUE(c.CtrlSendAbonentsNamesList(ctrl, 2, names, sizeof names));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 2u);
    ASSERT_TRUE(c.CtrlSendInsertToNewRadioGroup(ctrl, "Эфир"));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 1u);
    unsigned ids[2] = {7, 8};
    // The literal holds x, 0, y and its own end zero, so 4 is the length of two closed names, one
    // for each id. The casts only fit the parameter's type.
    ASSERT_TRUE(c.CtrlSendAssingInAbonentsList(ctrl, 2, ids, 4, reinterpret_cast<unsigned char*>(const_cast<char*>("x\0y"))));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 2u);
    ASSERT_TRUE(c.CtrlCommiteChanges(ctrl));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.CtrlOpenToView(0x13, 2));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.CtrlGetProperty(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.firstBytes.back(), 0x55);
    ASSERT_TRUE(c.CtrlGetAssingInAbonentsList(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 2u);
    // Phone library: a phone added, the property, committed and read back.
    ASSERT_TRUE(c.PhoneLibOpenToEdit(0x10));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID lib = c.Current().objectGuid;
    // Zero-filled, so that both short texts are closed and the rest of the record is empty. They
    // go to offsets 8 and 248 of the 640 bytes.
    std::vector<uint8_t> phone(640, 0);
    WriteTextField(phone.data() + 8, "Новый");
    WriteTextField(phone.data() + 248, "103");
    ASSERT_TRUE(c.PhoneLibAddOnePhone(lib, reinterpret_cast<_DIR_PHONE_ABONENT_UTF8*>(phone.data())));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.selector, 3u);   // three phones in the changed list
    ASSERT_TRUE(c.PhoneLibSendProperty(lib, "Свойство"));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.PhoneLibCommiteChanges(lib));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.PhoneLibOpenToView(0x10));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.PhoneLibGetListPhones(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.selector, 3u);
    ASSERT_TRUE(c.PhoneLibGetListPhonesStations(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 3u);
    // Group: members saved, committed, read back; refusals send nothing.
    ASSERT_TRUE(c.GroupAbonentOpenToEdit(0x18));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID grp = c.Current().objectGuid;
    std::vector<uint8_t> items(2 * 660, 0x66);
    ASSERT_TRUE(c.GroupAbonentSendArrMember(grp, reinterpret_cast<_GROUP_ITEM_CON_UTF8*>(items.data()), 2));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.GroupAbonentCommiteChanges(grp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.GroupAbonentGetListMember(grp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.selector, 2u);
    EXPECT_FALSE(c.GroupAbonentSendProperty(grp, std::string(240, 'x')));
    // 0x12 is the number under which the workstation was opened earlier, and the client refuses to
    // delete it as a group.
    EXPECT_FALSE(c.DeleteGroup(0x12, "x"));
    ASSERT_TRUE(c.FolderDirectoryOpenToView());
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.FDirGetAllDirectory(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.selector, 3u);

    // Gateways: the TCP property saved and committed; the parts of a TCP and
    // a QSIG gateway; the folder's remote systems.
    ASSERT_TRUE(c.DGOpenToEdit(0x1D));
    ASSERT_TRUE(s.WaitFor(++n));
    const _GUID tcp = c.Current().objectGuid;
    std::vector<uint8_t> dgp(500, 0x77);
    ASSERT_TRUE(c.DGSendTCPProperty(tcp, reinterpret_cast<_DG_PROPERTY_UTF8*>(dgp.data())));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.DGCommiteChanges(tcp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    ASSERT_TRUE(c.DGGetTCPProperty(tcp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.firstBytes.back(), 0x77);
    ASSERT_TRUE(c.DGGetTCPRemoteSystems(tcp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.selector, 0u);
    ASSERT_TRUE(c.DGGetTCPLocalInterfaces(tcp));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.lengths.back(), 20u);
    ASSERT_TRUE(c.DGGetConfig(tcp, 9));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    // The configuration answer brings the gateway property too, so the byte saved above shows
    // again.
    EXPECT_EQ(s.firstBytes.back(), 0x77);
    ASSERT_TRUE(c.DGOpenToView(0x2D));
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.DGGetQSIGConfig(c.Current().objectGuid));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    EXPECT_EQ(s.count, 0u);
    EXPECT_FALSE(c.DGSendConfig(c.Current().objectGuid, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(c.FolderDGOpenToView());
    ASSERT_TRUE(s.WaitFor(++n));
    ASSERT_TRUE(c.GetObjectProperty(103, c.Current().objectGuid, 2, 0, 0));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_EQ(s.statuses.back(), 0u);
    // Bytes, not records: two systems of 260 bytes make 520.
    EXPECT_EQ(s.lengths.back(), 2u * 260);

    // A radio-group request while a telephone controller is open is refused.
    ASSERT_TRUE(c.CtrlOpenToView(0x27, 0));
    ASSERT_TRUE(s.WaitFor(++n));
    EXPECT_FALSE(c.CtrlSendExcludeFromRadioGroup(c.Current().objectGuid));
    EXPECT_TRUE(c.IsConnected());
}

TEST(EditorFamilies, RequestsCarryTheirAddressAndData)
{
    EditorServer server("127.0.12.9");
    ASSERT_TRUE(server.ok());
    Seen s;
    CESClient c;
    c.SetCallbackConnect(&OnConnect, &s);
    c.SetCallbackLogin(&OnLogin, &s);
    ASSERT_TRUE(c.Connect2(server.host().c_str(), 3000, nullptr));
    {
        std::unique_lock<std::mutex> lock(s.m);
        ASSERT_TRUE(s.cv.wait_for(lock, std::chrono::seconds(5), [&] { return s.connected >= 1; }));
    }
    ASSERT_TRUE(c.Login("admin", "Admin123!", 0));
    // The log-in's reply, so its record is in before the rows are counted.
    {
        std::unique_lock<std::mutex> lock(s.m);
        ASSERT_TRUE(s.cv.wait_for(lock, std::chrono::seconds(5), [&] { return s.connected >= 2; }));
    }
    const _GUID g = Str2Uuid("{c0000000-0000-4000-8000-000000000002}");
    std::vector<uint8_t> big(3 * 1080), prop(4100), dg(500), srv(492), groups(3 * 500), items(2 * 660);
    unsigned char names[] = {'a', 'b', 0, 'c', 'd', 'e', 0};
    unsigned ids[2] = {1, 2};
    unsigned char two[] = {'x', 0, 'y', 0};
    _COC_PROPERTY_UTF8 coc{};
    struct Row {
        const char* name;
        std::function<bool()> send;
        int command;
        int length;
        int objType, part;
        long long value, last;
        int body;
    } rows[] = {
        {"WSSaveStateArrange", [&] { return c.WSSaveStateArrange(g, reinterpret_cast<_WS_STATE_ARRANGE_UTF8*>(big.data()), 3); },
         7, 48 + 3240, 121, 12, 3, 0, 0},
        {"WSGetOneSoundMessages", [&] { return c.WSGetOneSoundMessages(g, 1, 18); }, 6, 48, 121, 28, 1, 18, 0},
        {"DGSendSIPProperty", [&] { return c.DGSendSIPProperty(g, reinterpret_cast<_DG_PROPERTY_UTF8*>(dg.data())); }, 7,
         548, 104, 15, 0, 0, 0},
        {"DGGetConfig", [&] { return c.DGGetConfig(g, 9); }, 6, 48, 104, 17, 0, 0, 0},
        {"FolderGroupSendAll", [&] { return c.FolderGroupSendAll(g, reinterpret_cast<_GROUP_EXW_UTF8*>(groups.data()), 3, nullptr, 4, 0); },
         7, 48 + 1500, 108, 2, 3, 4, 0},
        {"CtrlSendAbonentsNamesList", [&] { return c.CtrlSendAbonentsNamesList(g, 2, names, sizeof names); }, 7, 59, 120,
         16, 1, 0, 0},
        {"CtrlSendAssingInAbonentsList", [&] { return c.CtrlSendAssingInAbonentsList(g, 2, ids, 4, two); }, 7,
         48 + 8 + 4, 120, 19, 2, 4, 0},
        {"COCGetLegalCtrlTypes", [&] { return c.COCGetLegalCtrlTypes(g, 7); }, 6, 48, 112, 4, 7, 0, 0},
        {"COCSavePropertyAndOptions", [&] { return c.COCSavePropertyAndOptions(g, &coc, "abc", "defg"); }, 7, 4224, 112,
         3, 1, 0, 7},
        {"PhoneLibSendProperty", [&] { return c.PhoneLibSendProperty(g, "abc"); }, 7, 56, 118, 3, 0, 0, 0},
        {"PhoneLibDeleteOnePhone", [&] { return c.PhoneLibDeleteOnePhone(g, 5); }, 7, 48, 118, 8, 5, 0, 0},
        {"GroupAbonentSendArrMember", [&] { return c.GroupAbonentSendArrMember(g, reinterpret_cast<_GROUP_ITEM_CON_UTF8*>(items.data()), 2); },
         7, 48 + 1320, 122, 3, 2, 0, 0},
        {"ServerSaveProperty", [&] { return c.ServerSaveProperty(g, reinterpret_cast<_CONTROL_PROPERTY_UTF8*>(srv.data())); },
         7, 540, 115, 3, 1, 0, 0},
        {"WSCommiteChanges", [&] { return c.WSCommiteChanges(g); }, 8, 48, 121, 25, 0, 0, 0},
        // A null data or list pointer with a size: the request goes without
        // the bytes, the count and the words as given.
        {"SaveCtrlProperty null", [&] { return c.SaveCtrlProperty(g, 3, nullptr, 1, 2632); }, 7, 48, 120, 3, 1, 0, 0},
        {"SaveCtrlList null", [&] { return c.SaveCtrlList(g, 16, nullptr, 2, 7); }, 7, 52, 120, 16, 1, 0, 0},
        {"CtrlSendAbonentsNamesList null", [&] { return c.CtrlSendAbonentsNamesList(g, 2, nullptr, 7); }, 7, 52, 120,
         16, 1, 0, 0},
        {"CtrlSendOperatorsTelOrNumberList null", [&] { return c.CtrlSendOperatorsTelOrNumberList(g, 3, nullptr, 5); },
         7, 52, 120, 21, 1, 0, 0},
        {"SaveDGProperty null", [&] { return c.SaveDGProperty(g, 18, nullptr, 1, 600); }, 7, 48, 104, 18, 1, 0, 0},
        {"GroupAbonentSendData null", [&] { return c.GroupAbonentSendData(g, 3, nullptr, 1320, 2, 0); }, 7, 48, 122, 3,
         2, 0, 0},
        {"SaveObjectProperty null", [&] { return c.SaveObjectProperty(121, g, 14, nullptr, 1, 2328); }, 7, 48, 121, 14,
         1, 0, 0},
    };
    const size_t before = server.WaitRecords(1).size();
    size_t n = 0;
    for (Row& r : rows) {
        ASSERT_TRUE(r.send()) << r.name;
        ++n;
    }
    const std::vector<std::string> records = server.WaitRecords(before + n);
    ASSERT_EQ(records.size(), before + n) << records.front() << "\n" << records.back();
    for (size_t i = 0; i < n; ++i) {
        const Row& r = rows[i];
        const std::string& line = records[before + i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(mirel_test::RecordValue(line, "command"), std::to_string(r.command));
        if (r.length >= 0) {
            EXPECT_EQ(mirel_test::RecordValue(line, "length"), std::to_string(r.length));
        }
        EXPECT_EQ(mirel_test::RecordValue(line, "obj_type"), std::to_string(r.objType));
        EXPECT_EQ(mirel_test::RecordValue(line, "part"), std::to_string(r.part));
        EXPECT_EQ(mirel_test::RecordValue(line, "value"), std::to_string(r.value));
        EXPECT_EQ(mirel_test::RecordValue(line, "last"), std::to_string(r.last));
        if (r.body > 0) {
            EXPECT_EQ(mirel_test::RecordValue(line, "body_size"), std::to_string(r.body));
        }
    }
    // Refusals send nothing.
    EXPECT_FALSE(c.WSGetOneSoundMessages(g, 2, 0));
    EXPECT_FALSE(c.WSSaveSound2(g, nullptr, nullptr));
    EXPECT_FALSE(c.GetCOCProperty(g, 3, 0, 0));
    EXPECT_FALSE(c.GetServerProperty(g, 3, 0, 0));
    EXPECT_FALSE(c.CtrlSendAbonentsNamesList(g, 3, names, sizeof names));
    EXPECT_FALSE(c.PhoneLibAddOnePhone(g, nullptr));
    EXPECT_FALSE(c.DGSendNumPlan(g, reinterpret_cast<_DG_PROPERTY_UTF8*>(dg.data()), nullptr, 0, 0));
    EXPECT_FALSE(c.WSSaveStateArrange(g, nullptr, 2));
    EXPECT_FALSE(c.WSSaveArrangePhoneLines(g, reinterpret_cast<_WS_STATE_ARRANGE_PHONE_CON_UTF8*>(big.data()), 0x7FFFFFFF));
    EXPECT_FALSE(c.WSSendFileFromType(g, ".toolong"));
    EXPECT_TRUE(c.ResetLogOutTimeSpane());
    EXPECT_EQ(server.WaitRecords(before + n + 1).size(), before + n + 1);
}
