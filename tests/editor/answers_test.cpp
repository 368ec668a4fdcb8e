// The object families' answers, one table of cases per decoder shape, fed
// straight into the client's object slot (no socket): each answer at its
// exact size, one byte short and one over, checking what reaches the
// callback (status, step, length, every pointer as its offset in the
// message, every count and word) or that the answer is a protocol error.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "esclient.h"
#include "esfamilies.h"
#include "wire_bytes.h"

using mirel::editor::kStepRowCount;
using mirel::editor::kStepRows;
using mirel::editor::Shape;
using mirel::editor::StepRow;

namespace {

// Feeds hand-built answers to the client and checks what each registered callback is given. A
// Harness registers one capture per callback, and each capture writes its arguments through Note
// into the Got of its group. OpenAnswer must come first, as it tells the client which object type
// and mode the following PartAnswer messages belong to. RunCases does this for tables of Case
// rows, while other tests drive the Harness themselves. A protocol error shows up as a step of
// g_events, a wrong size mostly as status 1003 in the callback.
constexpr uint32_t kNull = 0xFFFFFFFF;  // an expected pointer that is null

// What the last callback of one group received, in its argument order.
struct Got {
    // Counts up over the life of the record, while the fields below describe the last call only.
    // Tests therefore compare it with a value taken just before feeding.
    int calls = 0;
    int slot = 0;  // the callback's position in its setter, from 1
    uint32_t status = 0, step = 0, length = 0;
    // Pointers and numbers are kept in two lists, each in argument order, so how they alternate in
    // the signature is not recorded.
    std::vector<const void*> p;
    std::vector<uint64_t> u;
};

// Every capture starts here; ud is the Got that was registered as user data. The old lists are
// cleared so nothing of an earlier call is left in them. Without a response the status, step and
// length keep their former values.
Got& Note(void* ud, int slot, const _CurObjectResponse* r)
{
    Got& g = *static_cast<Got*>(ud);
    ++g.calls;
    g.slot = slot;
    g.p.clear();
    g.u.clear();
    if (r) {
        g.status = r->status;
        g.step = r->step;
        g.length = r->length;
    }
    return g;
}

// Each capture has the exact type of the callback it stands for (T: the
// record types its signature names), so the client calls it through that type.
using R = _CurObjectResponse;
template <int S> bool Opened(R* r, bool edit, void* ud) { Note(ud, S, r).u = {edit}; return true; }
template <int S> bool OpenedX(R* r, unsigned x, bool edit, void* ud) { Note(ud, S, r).u = {x, edit}; return true; }
template <int S> bool Ack(R* r, void* ud) { Note(ud, S, r); return true; }
template <int S, typename T> bool P(R* r, T* a, void* ud) { Note(ud, S, r).p = {a}; return true; }
template <int S, typename A, typename B> bool PP(R* r, A* a, B* b, void* ud) { Note(ud, S, r).p = {a, b}; return true; }
template <int S, typename T> bool PU(R* r, T* a, unsigned n, void* ud)
{
    Got& g = Note(ud, S, r);
    g.p = {a};
    g.u = {n};
    return true;
}
// This callback gets a bare status in place of a response, so only the status is stored. Step and
// length stay 0 in a record that no other callback writes to, which is what the sub-workstation
// cases expect.
template <int S, typename T> bool StatusPU(int status, T* a, unsigned n, void* ud)
{
    Got& g = Note(ud, S, nullptr);
    g.status = static_cast<uint32_t>(status);
    g.p = {a};
    g.u = {n};
    return true;
}
template <int S, typename A, typename B> bool PPU(R* r, A* a, B* b, unsigned n, void* ud)
{
    Got& g = Note(ud, S, r);
    g.p = {a, b};
    g.u = {n};
    return true;
}
template <int S, typename T> bool UUP(R* r, unsigned x, unsigned y, T* a, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {x, y};
    g.p = {a};
    return true;
}
template <int S> bool UUUP(R* r, unsigned x, unsigned y, unsigned z, unsigned char* a, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {x, y, z};
    g.p = {a};
    return true;
}
template <int S> bool UP(R* r, unsigned x, unsigned char* a, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {x};
    g.p = {a};
    return true;
}
template <int S> bool IP(R* r, int x, unsigned char* a, void* ud)
{
    Got& g = Note(ud, S, r);
    // The cast to 32 bits keeps -1 as 0xFFFFFFFF. Widened directly to 64 bits it would become
    // 0xFFFFFFFFFFFFFFFF and not match the table.
    g.u = {static_cast<uint32_t>(x)};
    g.p = {a};
    return true;
}
template <int S> bool UPU(R* r, unsigned x, const unsigned char* a, unsigned n, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {x, n};
    g.p = {a};
    return true;
}
template <int S, typename A, typename B> bool PUPU(R* r, A* a, unsigned n, B* b, unsigned m, void* ud)
{
    Got& g = Note(ud, S, r);
    g.p = {a, b};
    g.u = {n, m};
    return true;
}
template <int S> bool UPUP(R* r, unsigned n, unsigned* a, unsigned m, unsigned char* b, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {n, m};
    g.p = {a, b};
    return true;
}
template <int S> bool UPUPU(R* r, unsigned v, _DG_REMOTE_SYSTEM_INFO_UTF8* a, unsigned n,
                            _DG_REMOTE_SYSTEM_REFERENCE_INFO* b, unsigned m, void* ud)
{
    Got& g = Note(ud, S, r);
    g.u = {v, n, m};
    g.p = {a, b};
    return true;
}
template <int S> bool PPUPU(R* r, _DG_PROPERTY_UTF8* rec, _DG_QSIG_IN_ABONENT* a, unsigned n, unsigned char* b,
                            unsigned m, void* ud)
{
    Got& g = Note(ud, S, r);
    g.p = {rec, a, b};
    g.u = {n, m};
    return true;
}
template <int S> bool PPUL(R* r, _DG_PROPERTY_UTF8* rec, unsigned char* a, unsigned n, unsigned long id, void* ud)
{
    Got& g = Note(ud, S, r);
    g.p = {rec, a};
    g.u = {n, id};
    return true;
}

// One record for each user data pointer given to the client. Several belong to the same object
// type, such as ws, panes, radio and lines for type 121, so a callback that arrives with another
// group's user data is noticed. Case rows choose a record by a pointer to member.
struct Groups {
    Got server, coc, ws, panes, radio, lines, sub, sound, newDef, ctrl, ctrlRadio, endPoint, radioProps, dg, tcp,
        qsig, sip, iax2, fdg, fdir, phoneLib, fgroup, group;
};

// Counts the calls of the connect callback, through which protocol errors are reported. It is
// shared by all tests of the process and not reset, so only differences mean anything.
int g_events = 0;
bool OnConnect(int, const char*, int, void*)
{
    ++g_events;
    return true;
}

// A client with every family callback set, each group with its own record.
struct Harness {
    // The constructor gives the client the addresses of the records in g, so a Harness has to stay
    // where it was built as long as answers are fed to it.
    CESClient client;
    Groups g;
    // Keeps each fed message alive, because the captured pointers lead into it. The buffers are
    // held by pointer, so they do not move when the vector grows.
    std::vector<std::unique_ptr<CMIRELBuffer>> messages;

    Harness()
    {
        CESClient& c = client;
        c.SetCallbackConnect(&OnConnect, &g);
        // The number given to each capture must be the position of its argument in the setter,
        // since the case tables name callbacks by that position.
        c.SetCallbackServer(&Opened<1>, &P<2, _CONTROL_PROPERTY_UTF8>, &Ack<3>, &g.server);
        // A null stands where a callback is left unset; the captures after it still count it, so
        // the third argument is slot 3.
        c.SetCallbackCOC(&Opened<1>, nullptr, &UUUP<3>, &Ack<4>, &g.coc);
        c.SetCallbackWS(&Opened<1>, &PU<2, _WS_STATE_ARRANGE_UTF8>, &PU<3, _CLIENT_CON_UTF8>,
                        &PU<4, _OUTABONENT_CON_UTF8>, &PU<5, _RADIOABONENT_CON_UTF8>, &PU<6, _PHONEABONENT_CON_UTF8>,
                        &PU<7, _PHONECONTROLLER_CON_UTF8>, &PU<8, _GROUPABONENT_CON_UTF8>, &PU<9, _INDIRECT_CON_UTF8>,
                        &P<10, _WS_DEFEX_UTF8>, &PP<11, _WS_SOUNDVOLUMESSTATE, _WS_SOUNDMESSAGESSTATE_UTF8>,
                        &Ack<12>, &g.ws);
        c.SetCallbackInterfaceWS(&P<1, CS_CONPAGEPANESTATE_UTF8>, &P<2, CONBUTTONPANESTATE>,
                                 &P<3, CS_PHONEPAGEPANESTATE_UTF8>, &g.panes);
        c.SetCallbackRadioWS(&PU<1, _WS_STATE_ARRANGE_UTF8>, &PU<2, _WS_STATE_ARRANGE_UTF8>,
                             &PU<3, _RADIOABONENT_CON_UTF8>, &P<4, RADIOLISTENPANESTATE>, &P<5, RADIOTXPANESTATE>,
                             &g.radio);
        c.SetCallbackInterfaceWS(&PPU<1, _WS_PROPERTY_PHONE_LINES, _WS_STATE_ARRANGE_PHONE_CON_UTF8>,
                                 &P<2, _WS_PROPERTY_PHONE_LINES>, &g.lines);
        c.SetCallbackListSubWS(&StatusPU<1, _WS_SUBWS_ITEM_UTF8>, &g.sub);
        c.SetCallbackSoundMessagesWS(&UUP<1, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8>, &g.sound);
        c.SetCallbackNewDefExWS(&P<1, _WS_NDEFEX_UTF8>, &g.newDef);
        c.SetCallbackCtrl(&Opened<1>, &P<2, _CTRL_PROPERTY_UTF8>, &P<3, _CTRL_TUNE_UTF8>, &UP<4>, &IP<5>,
                          &P<6, _CTRL_MFC_R2_UTF8>, &UP<7>, &PU<8, _CTRL_INTERNAL_ABONENT_ITEM_UTF8>, &UPUP<9>,
                          &Ack<10>, &g.ctrl);
        // This user data is also used for the fifth controller callback: the cases of a radio
        // group change expect slot 5, which is the IP capture registered above, in the ctrlRadio
        // record.
        c.SetCallbackCtrlRadioGroup(&PU<1, _CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8>, &g.ctrlRadio);
        c.SetCallbackCtrlEndPoint(&P<1, _CTRL_ENDPOINT>, &g.endPoint);
        c.SetCallbackCtrlRadioPropertyesEx(&P<1, _CTRL_PROPERTYESEX_RADIO>, &g.radioProps);
        c.SetCallbackDG(&OpenedX<1>, &PPUL<2>, &PPUL<3>, &Ack<4>, &g.dg);
        c.SetCallbackTCPDG(&P<1, _DG_PROPERTY_UTF8>, &UPUPU<2>, &PU<3, _DG_LOCAL_ADDRESS_INFO>, &Ack<4>, &g.tcp);
        c.SetCallbackQSIGDG(&P<1, _DG_PROPERTY_UTF8>, &PU<2, unsigned char>, &PU<3, _DG_QSIG_IN_ABONENT>, &PPUPU<4>,
                            &Ack<5>, &g.qsig);
        c.SetCallbackSIPDG(&P<1, _DG_PROPERTY_UTF8>, &Ack<2>, &g.sip);
        c.SetCallbackIAX2DG(&P<1, _DG_PROPERTY_UTF8>, &Ack<2>, &g.iax2);
        c.SetCallbackFDG(&Opened<1>, &PU<2, _DG_REMOTE_SYSTEM_INFO_UTF8>, &Ack<3>, &g.fdg);
        c.SetCallbackFDirectory(&Opened<1>, &PUPU<2, _FD_PROPERTY_DIRECTORY_UTF8, _FD_DIRECTORY_PHONE_CON_UTF8>,
                                &Ack<3>, &g.fdir);
        c.SetCallbackPhoneLib(&Opened<1>, &PPU<2, _FD_PROPERTY_DIRECTORY_UTF8, _FD_DIRECTORY_PHONE_CON_UTF8>,
                              &UPU<3>, &Ack<4>, &g.phoneLib);
        c.SetCallbackFGroup(&Opened<1>, &PUPU<2, _GROUP_PROPERTY_EX_UTF8, _GROUP_ITEM_CON_UTF8>, &Ack<3>, &g.fgroup);
        c.SetCallbackGroup(&Opened<1>, &PPU<2, _GROUP_PROPERTY_EX_UTF8, _GROUP_ITEM_CON_UTF8>, nullptr, nullptr,
                           nullptr, &Ack<6>, &g.group);
    }

    // Hands one message to the object slot; returns where it lies.
    const uint8_t* Feed(const std::vector<uint8_t>& m)
    {
        // The buffer is stored before the callback runs, so the pointers noted during the call
        // remain valid after it. The callback has run by the time this returns, and the address
        // returned is the base that Offsets subtracts.
        messages.push_back(std::make_unique<CMIRELBuffer>());
        CMIRELBuffer& b = *messages.back();
        b.push(m.data(), static_cast<uint32_t>(m.size()));
        CESClient::ES_CommServGetObjectCallback(0, &b, &client);
        return b.data();
    }
};

// An object answer (group 1) of the editor server.
std::vector<uint8_t> Message(unsigned command, const std::vector<uint8_t>& payload)
{
    return mirel_test::Message(1, command, payload, 0, 0, kMagicEditorServer);
}

// Writes four bytes in the machine's own byte order and does not check the range: the caller makes
// sure that at + 4 lies within the vector.
void Put(std::vector<uint8_t>& m, size_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); }

// The open answer (command 5): the echoed request, its status, the GUID text;
// a GUID text of `pad` extra bytes makes it longer than an open answer may be.
std::vector<uint8_t> OpenAnswer(uint32_t type, uint32_t mode, uint32_t extra = 0, size_t pad = 0)
{
    // Offsets here count from the payload, which starts at byte 24 of the message, so the type at
    // 24 is message byte 48 and the mode at 32 is byte 56. The text follows the 44 fixed bytes and
    // is closed by a zero byte.
    std::vector<uint8_t> p(44);
    Put(p, 24, type);
    Put(p, 32, mode);
    Put(p, 36, extra);
    const std::string guid = "{c0000000-0000-4000-8000-000000000002}" + std::string(pad, 'x');
    p.insert(p.end(), guid.begin(), guid.end());
    p.push_back(0);
    return Message(5, p);
}

// An answer to a get (6), save (7) or commit (8): the echoed address, then
// `data` zero bytes, with words placed at message offsets.
std::vector<uint8_t> PartAnswer(unsigned command, uint32_t type, uint32_t part, size_t data, uint32_t value = 0,
                                uint32_t last = 0, std::initializer_list<std::pair<size_t, uint32_t>> words = {})
{
    // The echoed address is 48 bytes long and the header 24, so the data starts at message offset
    // 72, the number seen all through the tables. The address itself holds the type at message
    // byte 56, the part at 60, the value word at 64 and the last word at 68.
    std::vector<uint8_t> p(48 + data, 0);
    Put(p, 32, type);
    Put(p, 36, part);
    Put(p, 40, value);
    Put(p, 44, last);
    std::vector<uint8_t> m = Message(command, p);
    for (const auto& w : words)
        if (w.first + 4 <= m.size())
            Put(m, w.first, w.second);
    return m;
}

// Offsets of the pointers a callback received (kNull for null ones).
std::vector<uint32_t> Offsets(const Got& g, const uint8_t* base)
{
    // Turns addresses into positions in the message so they can be compared with fixed numbers.
    // The base must belong to the message that caused the last callback, or the differences mean
    // nothing.
    std::vector<uint32_t> v;
    for (const void* p : g.p)
        v.push_back(p ? static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base) : kNull);
    return v;
}

// One answer and what its callback must receive.
struct Case {
    // Names the row in a failure message through SCOPED_TRACE.
    const char* what;
    uint32_t type;
    unsigned command;  // 6 a get, 7 a save, 8 a commit
    uint32_t part;
    size_t data;       // bytes after the echoed address
    // The two last words of the echoed address. Some answers carry counts there, some a selector
    // or a result.
    uint32_t value, last;
    std::vector<std::pair<size_t, uint32_t>> words;
    Got Groups::*group;
    int slot;
    // What the response must hold. The length often leaves out what precedes the records: internal
    // abonents with 4 + 488 bytes report 488, yet QSIG abonents with 4 + 88 report 92.
    // Acknowledgements and commits report the whole message.
    uint32_t status, step, length;
    std::vector<uint32_t> at;   // pointer offsets in argument order
    std::vector<uint64_t> u;    // counts and words in argument order
};

// Feeds the rows in order to one client, so a row can depend on the opening made for an earlier
// one. Rows of the same type should stand together: the object is opened only where the type
// changes, always in the one mode given.
void RunCases(const std::vector<Case>& cases, uint32_t openMode = 1)
{
    Harness h;
    uint32_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type != opened) {
            h.Feed(OpenAnswer(c.type, openMode));
            opened = c.type;
        }
        std::vector<uint8_t> m = PartAnswer(c.command, c.type, c.part, c.data, c.value, c.last);
        // PartAnswer takes its words as an initializer_list, which cannot be made from the row's
        // vector, so they are placed here under the same rule.
        for (const auto& w : c.words)
            if (w.first + 4 <= m.size())
                Put(m, w.first, w.second);
        Got& g = h.g.*c.group;
        // Read after the opening above, which calls the group's opened callback and would
        // otherwise be counted as the answer's own call.
        const int before = g.calls, events = g_events;
        const uint8_t* base = h.Feed(m);
        // Stops at the first row without a callback, since the record would then still hold the
        // previous call and the comparisons below would be about that.
        ASSERT_EQ(g.calls, before + 1);
        // A wrong size is no protocol error: the callback hears of it by status and the connect
        // callback stays quiet.
        EXPECT_EQ(g_events, events);
        EXPECT_EQ(g.slot, c.slot);
        EXPECT_EQ(g.status, c.status);
        EXPECT_EQ(g.step, c.step);
        EXPECT_EQ(g.length, c.length);
        EXPECT_EQ(Offsets(g, base), c.at);
        EXPECT_EQ(g.u, c.u);
    }
}

using G = Groups;
const std::vector<std::pair<size_t, uint32_t>> kNone;

}  // namespace

// Each row becomes three cases: the exact size, one byte less and one byte more. Unlike answers
// with a list at the end, a fixed record does not tolerate an extra byte: both wrong sizes give
// status 1003, length 0 and null pointers.
TEST(EditorAnswerShapes, FixedRecordsAtTheirSizeOnly)
{
    struct Fixed {
        const char* what;
        uint32_t type;
        unsigned command;
        // A split other than 0 means that the callback gets two pointers into one record. For the
        // workstation sound it is 1384, so they are 72 and 72 + 1384 = 1456.
        uint32_t part, size, split;
        Got Groups::*group;
        int slot;
        // The step the callback reports, which need not be the part that was asked for: server
        // part 2 reports 3 and workstation part 10 reports 11.
        uint32_t step;
    } rows[] = {
        {"server property", 115, 6, 2, 492, 0, &G::server, 2, 3},
        {"workstation sound", 121, 6, 10, 19928, 1384, &G::ws, 11, 11},
        {"workstation definition", 121, 6, 11, 700, 0, &G::ws, 10, 11},
        {"connection page", 121, 6, 14, 2328, 0, &G::panes, 1, 14},
        {"connection button", 121, 6, 15, 64, 0, &G::panes, 2, 15},
        {"phone page", 121, 6, 16, 3232, 0, &G::panes, 3, 16},
        {"radio listen pane", 121, 6, 17, 64, 0, &G::radio, 4, 17},
        {"radio transmit pane", 121, 6, 18, 72, 0, &G::radio, 5, 18},
        {"phone-line state", 121, 6, 22, 28, 0, &G::lines, 2, 22},
        {"new definition", 121, 6, 29, 7064, 0, &G::newDef, 1, 29},
        {"controller property", 120, 6, 2, 2632, 0, &G::ctrl, 2, 2},
        {"controller tuning", 120, 6, 4, 7208, 0, &G::ctrl, 3, 4},
        {"controller telephony", 120, 6, 13, 28, 0, &G::ctrl, 6, 13},
        {"controller end point", 120, 6, 23, 244, 0, &G::endPoint, 1, 23},
        {"controller radio properties", 120, 6, 25, 16, 0, &G::radioProps, 1, 25},
        {"controller property saved", 120, 7, 3, 2632, 0, &G::ctrl, 2, 3},
        {"controller tuning saved", 120, 7, 5, 7208, 0, &G::ctrl, 3, 5},
        {"controller telephony saved", 120, 7, 14, 28, 0, &G::ctrl, 6, 14},
        {"controller end point saved", 120, 7, 24, 244, 0, &G::endPoint, 1, 24},
        {"controller radio properties saved", 120, 7, 26, 16, 0, &G::radioProps, 1, 26},
        {"TCP property", 104, 6, 2, 500, 0, &G::tcp, 1, 2},
        {"QSIG property", 104, 6, 8, 500, 0, &G::qsig, 1, 8},
        {"SIP property", 104, 6, 15, 500, 0, &G::sip, 1, 15},
        {"IAX2 property", 104, 6, 16, 500, 0, &G::iax2, 1, 16},
    };
    std::vector<Case> cases;
    for (const Fixed& f : rows) {
        std::vector<uint32_t> good = {72};
        std::vector<uint32_t> none = {kNull};
        if (f.split) {
            good.push_back(72 + f.split);
            none.push_back(kNull);
        }
        cases.push_back({f.what, f.type, f.command, f.part, f.size, 0, 0, kNone, f.group, f.slot, 0, f.step, f.size, good, {}});
        cases.push_back({f.what, f.type, f.command, f.part, f.size - 1, 0, 0, kNone, f.group, f.slot, 1003, f.step, 0, none, {}});
        cases.push_back({f.what, f.type, f.command, f.part, f.size + 1, 0, 0, kNone, f.group, f.slot, 1003, f.step, 0, none, {}});
    }
    RunCases(cases);
}

// Answers without data. A save is acknowledged with status 0 whatever the last word says, while a
// commit passes that word on as its status.
TEST(EditorAnswerShapes, AcknowledgementsAndCommits)
{
    // The kinds differ in how they take one byte too many: an acknowledgement still gives 0, a
    // commit 1003, and the server's commit keeps the result.
    enum Kind { kAck, kCommit, kServerCommit };
    struct Row {
        const char* what;
        uint32_t type, part;
        Kind kind;
        Got Groups::*group;
        int slot;
    } rows[] = {
        {"server property saved", 115, 3, kAck, &G::server, 3},
        {"server step 5", 115, 5, kAck, &G::server, 3},
        {"server commit", 115, 6, kServerCommit, &G::server, 3},
        {"COC property saved", 112, 3, kAck, &G::coc, 4},
        {"COC commit", 112, 7, kCommit, &G::coc, 4},
        {"workstation definition saved", 121, 11, kAck, &G::ws, 12},
        {"workstation arrangement saved", 121, 12, kAck, &G::ws, 12},
        {"workstation phone controllers saved", 121, 5, kAck, &G::ws, 12},
        {"workstation commit", 121, 25, kCommit, &G::ws, 12},
        {"controller commit", 120, 22, kCommit, &G::ctrl, 10},
        {"TCP property saved", 104, 2, kAck, &G::tcp, 4},
        {"QSIG property saved", 104, 8, kAck, &G::qsig, 5},
        {"QSIG configuration saved", 104, 10, kAck, &G::qsig, 5},
        {"SIP property saved", 104, 15, kAck, &G::sip, 2},
        {"IAX2 property saved", 104, 16, kAck, &G::iax2, 2},
        {"gateway configuration saved", 104, 18, kAck, &G::dg, 4},
        {"gateway numbering plan saved", 104, 20, kAck, &G::dg, 4},
        {"gateway commit", 104, 14, kCommit, &G::dg, 4},
        {"phone library property saved", 118, 3, kAck, &G::phoneLib, 4},
        {"phone library commit", 118, 12, kCommit, &G::phoneLib, 4},
        {"group folder saved", 108, 2, kAck, &G::fgroup, 3},
        {"group folder commit", 108, 6, kCommit, &G::fgroup, 3},
        {"group saved", 122, 3, kAck, &G::group, 6},
        {"group commit", 122, 9, kCommit, &G::group, 6},
    };
    std::vector<Case> cases;
    // Any value that is neither 0 nor 1003 will do, so that a status taken from the answer can be
    // told from one the client sets itself.
    constexpr uint32_t kResult = 9;
    for (const Row& r : rows) {
        const unsigned command = r.kind == kAck ? 7 : 8;
        const uint32_t exact = r.kind == kAck ? 0 : kResult;
        const uint32_t over = r.kind == kAck ? 0 : r.kind == kCommit ? 1003 : kResult;
        cases.push_back({r.what, r.type, command, r.part, 0, 0, kResult, kNone, r.group, r.slot, exact, r.part, 72, {}, {}});
        // The length is still that of the message, 73, even where the status is 1003.
        cases.push_back({r.what, r.type, command, r.part, 1, 0, kResult, kNone, r.group, r.slot, over, r.part, 73, {}, {}});
    }
    RunCases(cases);
    // One byte short of the echoed address is no answer at all.
    Harness h;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        h.Feed(OpenAnswer(r.type, 1));
        // With its last byte removed the message has 71 bytes, of which 47 follow the header. The
        // header is corrected to say so, so that the answer is short in its address and not merely
        // cut off.
        std::vector<uint8_t> m = PartAnswer(r.kind == kAck ? 7 : 8, r.type, r.part, 0);
        m.pop_back();
        Put(m, 8, 47);   // the header's length
        // Taken after the opening, which itself calls a callback of the group. The short answer
        // must then add one connect event and no callback.
        const int calls = (h.g.*r.group).calls, events = g_events;
        h.Feed(m);
        EXPECT_EQ((h.g.*r.group).calls, calls);
        EXPECT_EQ(g_events, events + 1);
    }
}

// Covers answers whose records start at a fixed offset. Where the bytes alone give the count, a
// partial record at the end is ignored: at 1080 bytes each, 2159 bytes make one arrangement and
// 2161 make two. Where a count word is present, too few bytes for that count are refused with
// 1003, while surplus bytes are accepted.
TEST(EditorAnswerShapes, RecordsAfterAnOffset)
{
    // An empty list gives a null pointer, not one to the end of the message. Two words before the
    // records move them from 72 to 80, one word to 76. In the phone lines answer the arrangements
    // follow a 28-byte record, hence 100. A refused legal types answer still hands over the
    // selector 7, because that comes from the address and not from the data.
    RunCases({
        // records counted by the bytes, from 72; the response's length is their count
        {"arrangement of two", 121, 6, 12, 2160, 0, 0, {}, &G::ws, 2, 0, 12, 2, {72}, {2}},
        {"arrangement one byte short of two", 121, 6, 12, 2159, 0, 0, {}, &G::ws, 2, 0, 12, 1, {72}, {1}},
        {"arrangement of two and a byte", 121, 6, 12, 2161, 0, 0, {}, &G::ws, 2, 0, 12, 2, {72}, {2}},
        {"arrangement empty", 121, 6, 12, 0, 0, 0, {}, &G::ws, 2, 0, 12, 0, {kNull}, {0}},
        {"radio transmit arrangement", 121, 6, 19, 1080, 0, 0, {}, &G::radio, 1, 0, 12, 1, {72}, {1}},
        {"radio listen arrangement", 121, 6, 20, 1079, 0, 0, {}, &G::radio, 2, 0, 12, 0, {kNull}, {0}},
        {"phone controllers", 121, 6, 5, 2 * 672 + 1, 0, 0, {}, &G::ws, 7, 0, 5, 2, {72}, {2}},
        {"radio connections", 121, 6, 7, 488, 0, 0, {}, &G::radio, 3, 0, 7, 1, {72}, {1}},
        // the phone lines' 28-byte record, then their arrangements
        {"phone lines alone", 121, 6, 21, 28, 0, 0, {}, &G::lines, 1, 0, 21, 0, {72, kNull}, {0}},
        {"phone lines one short", 121, 6, 21, 27, 0, 0, {}, &G::lines, 1, 1003, 21, 0, {kNull, kNull}, {0}},
        {"phone lines and one", 121, 6, 21, 28 + 1084, 0, 0, {}, &G::lines, 1, 0, 21, 1, {72, 100}, {1}},
        {"phone lines and one short", 121, 6, 21, 28 + 1083, 0, 0, {}, &G::lines, 1, 0, 21, 0, {72, kNull}, {0}},
        {"phone lines and one over", 121, 6, 21, 28 + 1085, 0, 0, {}, &G::lines, 1, 0, 21, 1, {72, 100}, {1}},
        // the sub-workstation list's callback takes the status first
        {"sub-workstations", 121, 6, 26, 2 * 248, 0, 0, {}, &G::sub, 1, 0, 0, 0, {72}, {2}},
        {"sub-workstations one short", 121, 6, 26, 2 * 248 - 1, 0, 0, {}, &G::sub, 1, 0, 0, 0, {72}, {1}},
        {"no sub-workstation", 121, 6, 26, 0, 0, 0, {}, &G::sub, 1, 0, 0, 0, {kNull}, {0}},
        // two words, then at least one 520-byte sound message
        {"sound messages", 121, 6, 27, 528, 0, 0, {{72, 1}, {76, 2}}, &G::sound, 1, 0, 27, 528, {80}, {1, 2}},
        {"sound messages short", 121, 6, 27, 527, 0, 0, {{72, 1}, {76, 2}}, &G::sound, 1, 1003, 27, 0, {kNull}, {0, 0}},
        {"one sound message over", 121, 6, 28, 529, 0, 0, {{72, 1}, {76, 2}}, &G::sound, 1, 0, 28, 529, {80}, {1, 2}},
        // COC legal types: (first, the echoed selector, count, bytes from 80)
        {"legal types none", 112, 6, 4, 8, 7, 0, {{72, 3}}, &G::coc, 3, 0, 4, 8, {kNull}, {3, 7, 0}},
        {"legal types short", 112, 6, 4, 7, 7, 0, {{72, 3}}, &G::coc, 3, 1003, 4, 0, {kNull}, {0, 7, 0}},
        {"legal types one", 112, 6, 4, 9, 7, 0, {{72, 3}, {76, 1}}, &G::coc, 3, 0, 4, 9, {80}, {3, 7, 1}},
        {"legal types counted beyond the bytes", 112, 6, 4, 9, 7, 0, {{76, 2}}, &G::coc, 3, 1003, 4, 0, {kNull}, {0, 7, 0}},
        // a word, then the bytes to the end
        {"controller legal types", 120, 6, 6, 4, 0, 0, {{72, 9}}, &G::ctrl, 4, 0, 6, 0, {kNull}, {9}},
        {"controller legal types short", 120, 6, 6, 3, 0, 0, {}, &G::ctrl, 4, 1003, 6, 0, {kNull}, {0}},
        {"controller legal types over", 120, 6, 6, 5, 0, 0, {{72, 9}}, &G::ctrl, 4, 0, 6, 1, {76}, {9}},
        {"abonent names", 120, 6, 15, 4 + 7, 0, 0, {{72, 2}}, &G::ctrl, 7, 0, 15, 7, {76}, {2}},
        {"abonent names saved", 120, 7, 16, 4 + 7, 0, 0, {{72, 2}}, &G::ctrl, 7, 0, 16, 7, {76}, {2}},
        {"abonent names short", 120, 7, 16, 3, 0, 0, {}, &G::ctrl, 7, 1003, 16, 0, {kNull}, {0}},
        // radio groups: records from 76, counted by the bytes
        {"radio groups", 120, 6, 9, 4 + 504, 0, 0, {}, &G::ctrlRadio, 1, 0, 9, 504, {76}, {2}},
        {"radio groups one short", 120, 6, 9, 4 + 503, 0, 0, {}, &G::ctrlRadio, 1, 0, 9, 503, {76}, {1}},
        {"radio groups without the word", 120, 6, 9, 3, 0, 0, {}, &G::ctrlRadio, 1, 1003, 9, 0, {kNull}, {0}},
        // the radio-group change goes with the radio group's user data
        {"radio group changed", 120, 7, 10, 4 + 3, 0, 0, {{72, 1}}, &G::ctrlRadio, 5, 0, 10, 7, {76}, {1}},
        {"radio group change refused", 120, 7, 11, 4 + 3, 0, 0, {{72, 0xFFFFFFFF}}, &G::ctrlRadio, 5, 0, 11, 7, {kNull},
         {0xFFFFFFFF}},
        {"radio group change alone", 120, 7, 12, 4, 0, 0, {{72, 1}}, &G::ctrlRadio, 5, 0, 12, 4, {kNull}, {1}},
        {"radio group change short", 120, 7, 12, 3, 0, 0, {}, &G::ctrlRadio, 5, 1003, 12, 0, {kNull}, {0}},
        // records counted by the u32 at 72, bounded by the bytes
        {"internal abonents", 120, 6, 17, 4 + 488, 0, 0, {{72, 2}}, &G::ctrl, 8, 0, 17, 488, {76}, {2}},
        {"internal abonents one short", 120, 6, 17, 4 + 487, 0, 0, {{72, 2}}, &G::ctrl, 8, 1003, 17, 0, {kNull}, {0}},
        {"internal abonents one over", 120, 6, 17, 4 + 489, 0, 0, {{72, 2}}, &G::ctrl, 8, 0, 17, 489, {76}, {2}},
        {"no internal abonent", 120, 6, 17, 4, 0, 0, {}, &G::ctrl, 8, 0, 17, 0, {kNull}, {0}},
        {"local interfaces", 104, 6, 7, 4 + 20, 0, 0, {{72, 1}}, &G::tcp, 3, 0, 7, 20, {76}, {1}},
        {"local interfaces short", 104, 6, 7, 4 + 19, 0, 0, {{72, 1}}, &G::tcp, 3, 1003, 7, 0, {kNull}, {0}},
        {"QSIG abonents", 104, 6, 9, 4 + 88, 0, 0, {{72, 2}}, &G::qsig, 3, 0, 9, 92, {76}, {2}},
        {"QSIG abonents short", 104, 6, 9, 4 + 87, 0, 0, {{72, 2}}, &G::qsig, 3, 1003, 9, 0, {kNull}, {0}},
        {"QSIG abonents over", 104, 6, 9, 4 + 89, 0, 0, {{72, 2}}, &G::qsig, 3, 0, 9, 93, {76}, {2}},
        {"QSIG abonents counted far beyond", 104, 6, 9, 4 + 88, 0, 0, {{72, 0xFFFFFFFF}}, &G::qsig, 3, 1003, 9, 0,
         {kNull}, {0}},
        {"folder remote systems", 103, 6, 2, 8 + 520, 0, 0, {{72, 2}}, &G::fdg, 2, 0, 2, 520, {80}, {2}},
        {"folder remote systems short", 103, 6, 2, 8 + 519, 0, 0, {{72, 2}}, &G::fdg, 2, 1003, 2, 0, {kNull}, {0}},
        {"folder without its spare word", 103, 6, 2, 7, 0, 0, {}, &G::fdg, 2, 1003, 2, 0, {kNull}, {0}},
        {"folder without systems", 103, 6, 2, 8, 0, 0, {}, &G::fdg, 2, 0, 2, 0, {kNull}, {0}},
        // raw bytes after the address
        {"QSIG configuration", 104, 6, 10, 3, 0, 0, {}, &G::qsig, 2, 0, 10, 3, {72}, {3}},
        {"QSIG configuration empty", 104, 6, 10, 0, 0, 0, {}, &G::qsig, 2, 0, 10, 0, {kNull}, {0}},
        // phone stations: a count, then their bytes (none when the count is 0)
        {"stations", 118, 6, 5, 4 + 3, 0, 0, {{72, 3}}, &G::phoneLib, 3, 0, 5, 3, {76}, {3, 3}},
        {"stations counted 0", 118, 6, 5, 4 + 3, 0, 0, {}, &G::phoneLib, 3, 0, 5, 3, {kNull}, {0, 0}},
        {"stations without bytes", 118, 6, 5, 4, 0, 0, {}, &G::phoneLib, 3, 0, 5, 0, {kNull}, {0, 0}},
        {"stations short", 118, 6, 5, 3, 0, 0, {}, &G::phoneLib, 3, 1003, 5, 0, {kNull}, {0, 0}},
    });
}

// Covers answers with several lists one behind the other, where each pointer depends on the counts
// before it. One directory of 488 bytes puts the phones at 72 + 488 = 560, and one group record of
// 496 bytes puts the members at 568. If any list does not fit, all pointers are null and the
// counts of the lists are 0.
TEST(EditorAnswerShapes, ListsByTheirLayout)
{
    // Used for both counts at once, so that a count far beyond the message must be refused before
    // anything is read by it.
    const uint32_t kHuge = 0xFFFFFFFF;
    // In the remote systems answer the second count lies behind the first list: one system of 260
    // bytes from 80 puts it at 340 and the references at 344. The full configuration works alike:
    // count at 572, one abonent of 44 bytes from 576, the byte count at 620 and the bytes from
    // 624. For a group the value word is only a yes or no, so 5 still means one record.
    RunCases({
        // counts in the echoed address: value word first list, last word second
        {"directories", 99, 6, 2, 2 * 488, 2, 0, {}, &G::fdir, 2, 0, 2, 976, {72, kNull}, {2, 0}},
        {"directories short", 99, 6, 2, 2 * 488 - 1, 2, 0, {}, &G::fdir, 2, 1003, 2, 0, {kNull, kNull}, {0, 0}},
        {"directories over", 99, 6, 2, 2 * 488 + 1, 2, 0, {}, &G::fdir, 2, 0, 2, 977, {72, kNull}, {2, 0}},
        {"directory and phone", 99, 6, 2, 488 + 640, 1, 1, {}, &G::fdir, 2, 0, 2, 1128, {72, 560}, {1, 1}},
        {"directory and phone short", 99, 6, 2, 488 + 639, 1, 1, {}, &G::fdir, 2, 1003, 2, 0, {kNull, kNull}, {0, 0}},
        {"counts beyond the bytes", 99, 6, 2, 488, kHuge, kHuge, {}, &G::fdir, 2, 1003, 2, 0, {kNull, kNull}, {0, 0}},
        {"phone library", 118, 6, 4, 488 + 1280, 1, 2, {}, &G::phoneLib, 2, 0, 4, 1768, {72, 560}, {2}},
        {"phone library short", 118, 6, 4, 488 + 1279, 1, 2, {}, &G::phoneLib, 2, 1003, 4, 0, {kNull, kNull}, {0}},
        {"phone library phones only", 118, 6, 4, 640, 0, 1, {}, &G::phoneLib, 2, 0, 4, 640, {kNull, 72}, {1}},
        {"group folder", 108, 6, 2, 496 + 660, 1, 1, {}, &G::fgroup, 2, 0, 2, 1156, {72, 568}, {1, 1}},
        {"group folder short", 108, 6, 2, 496 + 659, 1, 1, {}, &G::fgroup, 2, 1003, 2, 0, {kNull, kNull}, {0, 0}},
        {"group folder over", 108, 6, 2, 496 + 661, 1, 1, {}, &G::fgroup, 2, 0, 2, 1157, {72, 568}, {1, 1}},
        // a group: its record when the value word is not 0, then its members
        {"group members", 122, 6, 3, 496 + 1320, 1, 2, {}, &G::group, 2, 0, 3, 1816, {72, 568}, {2}},
        {"group members short", 122, 6, 3, 496 + 1319, 1, 2, {}, &G::group, 2, 1003, 3, 0, {kNull, kNull}, {0}},
        {"group members over", 122, 6, 2, 496 + 1321, 5, 2, {}, &G::group, 2, 0, 2, 1817, {72, 568}, {2}},
        {"group without record", 122, 6, 3, 0, 0, 0, {}, &G::group, 2, 0, 3, 0, {kNull, kNull}, {0}},
        {"members without the group record", 122, 6, 3, 1320, 0, 2, {}, &G::group, 2, 0, 3, 1320, {kNull, kNull}, {2}},
        // assigned abonents: value word ids of 4 bytes, last word name bytes
        {"assigned abonents", 120, 6, 18, 8 + 10, 2, 10, {}, &G::ctrl, 9, 0, 18, 18, {72, 80}, {2, 10}},
        {"assigned abonents short", 120, 6, 18, 8 + 9, 2, 10, {}, &G::ctrl, 9, 1003, 18, 0, {kNull, kNull}, {0, 0}},
        {"assigned abonents over", 120, 7, 19, 8 + 11, 2, 10, {}, &G::ctrl, 9, 0, 19, 19, {72, 80}, {2, 10}},
        {"names without ids", 120, 7, 19, 3, 0, 3, {}, &G::ctrl, 9, 0, 19, 3, {kNull, kNull}, {0, 3}},
        // TCP remote systems: value, n, n systems, m, m references
        {"remote systems", 104, 6, 3, 8 + 260 + 4, 0, 0, {{72, 5}, {76, 1}}, &G::tcp, 2, 0, 3, 272, {80, kNull},
         {5, 1, 0}},
        {"remote systems short", 104, 6, 3, 8 + 260 + 3, 0, 0, {{72, 5}, {76, 1}}, &G::tcp, 2, 1003, 3, 0,
         {kNull, kNull}, {0, 0, 0}},
        {"remote systems and references", 104, 6, 3, 8 + 260 + 4 + 16, 0, 0, {{72, 5}, {76, 1}, {340, 2}}, &G::tcp, 2,
         0, 3, 288, {80, 344}, {5, 1, 2}},
        {"references one short", 104, 6, 3, 8 + 260 + 4 + 15, 0, 0, {{72, 5}, {76, 1}, {340, 2}}, &G::tcp, 2, 1003, 3,
         0, {kNull, kNull}, {0, 0, 0}},
        {"references only", 104, 6, 3, 12 + 8, 0, 0, {{80, 1}}, &G::tcp, 2, 0, 3, 20, {kNull, 84}, {0, 0, 1}},
        {"remote systems without m", 104, 6, 3, 11, 0, 0, {}, &G::tcp, 2, 1003, 3, 0, {kNull, kNull}, {0, 0, 0}},
        // QSIG full configuration: property, n, n abonents, m, m bytes
        {"full configuration", 104, 6, 11, 500 + 4 + 44 + 4 + 3, 0, 0, {{572, 1}, {620, 3}}, &G::qsig, 4, 0, 11, 555,
         {72, 576, 624}, {1, 3}},
        {"full configuration short", 104, 6, 11, 500 + 4 + 44 + 4 + 2, 0, 0, {{572, 1}, {620, 3}}, &G::qsig, 4, 1003,
         11, 0, {kNull, kNull, kNull}, {0, 0}},
        {"full configuration empty", 104, 6, 11, 508, 0, 0, {}, &G::qsig, 4, 0, 11, 508, {72, kNull, kNull}, {0, 0}},
        {"full configuration without m", 104, 6, 11, 507, 0, 0, {}, &G::qsig, 4, 1003, 11, 0, {kNull, kNull, kNull},
         {0, 0}},
        // gateway configuration and numbering plan: property, n, n bytes
        {"configuration", 104, 6, 17, 500 + 4 + 5, 0, 0, {{572, 5}}, &G::dg, 2, 0, 17, 509, {72, 576}, {5, 0}},
        {"configuration short", 104, 6, 17, 500 + 4 + 4, 0, 0, {{572, 5}}, &G::dg, 2, 1003, 17, 0, {kNull, kNull},
         {0, 0}},
        {"numbering plan empty", 104, 6, 19, 504, 0, 0, {}, &G::dg, 3, 0, 19, 504, {72, kNull}, {0, 0}},
        {"numbering plan without n", 104, 6, 19, 503, 0, 0, {}, &G::dg, 3, 1003, 19, 0, {kNull, kNull}, {0, 0}},
    });
}

// The same change answer is laid out differently by mode, so the client has to remember how the
// object was opened. With the phone echoed, the counts lie at 72 + 640 = 712 and 716, the
// directory at 720 and the phone list at 720 + 488 = 1208. The reported length, 1128, covers the
// two lists only.
TEST(EditorAnswerShapes, ChangedPhoneListsFollowTheOpenMode)
{
    // In edit mode the echoed phone (640 bytes) comes before the counts.
    RunCases({
        {"added in edit mode", 118, 7, 6, 640 + 8 + 488 + 640, 0, 0, {{712, 1}, {716, 1}}, &G::phoneLib, 2, 0, 6, 1128,
         {720, 1208}, {1}},
        {"changed, one short", 118, 7, 7, 640 + 8 + 488 + 639, 0, 0, {{712, 1}, {716, 1}}, &G::phoneLib, 2, 1003, 7, 0,
         {kNull, kNull}, {0}},
        {"deleted, one over", 118, 7, 8, 640 + 8 + 488 + 641, 0, 0, {{712, 1}, {716, 1}}, &G::phoneLib, 2, 0, 8, 1129,
         {720, 1208}, {1}},
        {"without the counts", 118, 7, 9, 640 + 7, 0, 0, {}, &G::phoneLib, 2, 1003, 9, 0, {kNull, kNull}, {0}},
    },
             1);
    // In view mode no phone is echoed: the counts are at 72 and 76, the directory at 80 and the
    // phone at 568. The length is the same 1128 as in edit mode.
    RunCases({
        {"added in view mode", 118, 7, 6, 8 + 488 + 640, 0, 0, {{72, 1}, {76, 1}}, &G::phoneLib, 2, 0, 6, 1128,
         {80, 568}, {1}},
        {"view mode, one short", 118, 7, 6, 8 + 488 + 639, 0, 0, {{72, 1}, {76, 1}}, &G::phoneLib, 2, 1003, 6, 0,
         {kNull, kNull}, {0}},
    },
             0);
    // An open answer too long to keep still leaves its echo: a mode other
    // than view or edit says nothing about where the data starts.
    Harness h;
    // The 200 extra characters make the opening too long, and its mode 5 is neither view nor edit.
    h.Feed(OpenAnswer(118, 5, 0, 200));
    const uint8_t* base = h.Feed(PartAnswer(7, 118, 6, 640 + 8 + 488 + 640));
    // The single call is that of the change answer, so the overlong opening did not reach the
    // opened callback.
    ASSERT_EQ(h.g.phoneLib.calls, 1);
    EXPECT_EQ(h.g.phoneLib.status, 1003u);
    EXPECT_EQ(Offsets(h.g.phoneLib, base), (std::vector<uint32_t>{kNull, kNull}));
}

// Follows the step the client intends to ask for next. All rows go through one client in this
// order, so reordering them changes what a row starts from.
TEST(EditorAnswerShapes, OpenedAnswersAndTheStepsTheyLeave)
{
    struct Step {
        const char* what;
        uint32_t type;
        unsigned command;  // 5 the open answer (part = mode), else an address answer
        uint32_t part;
        size_t data;
        // Compared with nextStep after the answer. A part may leave it as it was: the definition,
        // part 11, keeps the 2 that was there after the phone-line state.
        uint32_t next;
    } steps[] = {
        {"workstation opened to edit", 121, 5, 1, 0, 12},
        {"incoming connections", 121, 6, 2, 0, 3},
        {"outgoing connections", 121, 6, 3, 0, 4},
        {"group connections", 121, 6, 4, 0, 5},
        {"phone controllers", 121, 6, 5, 0, 6},
        {"phone abonents", 121, 6, 6, 0, 7},
        {"radio connections", 121, 6, 7, 0, 8},
        {"indirect connections", 121, 6, 8, 0, 8},
        {"arrangement", 121, 6, 12, 0, 2},
        {"phone-line arrangement", 121, 6, 21, 28, 2},
        {"phone-line state", 121, 6, 22, 28, 2},
        {"definition keeps the step", 121, 6, 11, 700, 2},
        {"opened again by a save answer", 121, 7, 0, 0, 12},
        {"COC opened", 112, 5, 0, 0, 1},
        {"COC legal types", 112, 6, 4, 8, 12},
        {"controller opened", 120, 5, 1, 0, 1},
        {"server opened", 115, 5, 0, 0, 0},
        {"gateway opened", 104, 5, 1, 0, 1},
    };
    Harness h;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int events = g_events;
        // For an opening the part column is passed as the mode, and 77 goes into the extra word,
        // which only the gateway's callback hands on.
        h.Feed(s.command == 5 ? OpenAnswer(s.type, s.part, 77) : PartAnswer(s.command, s.type, s.part, s.data));
        EXPECT_EQ(g_events, events);
        EXPECT_EQ(h.client.Current().nextStep, s.next);
    }
    // The opened callbacks: edit is mode 1; the gateway's also gets the extra word.
    EXPECT_EQ(h.g.ws.slot, 1);
    // The workstation's last callback came from the save answer with part 0, which opens the
    // object again and also reports edit.
    EXPECT_EQ(h.g.ws.u, (std::vector<uint64_t>{1}));
    EXPECT_EQ(h.g.ctrl.u, (std::vector<uint64_t>{1}));
    EXPECT_EQ(h.g.dg.u, (std::vector<uint64_t>{77, 1}));
    EXPECT_EQ(h.g.server.u, (std::vector<uint64_t>{0}));
    // Accepted parts reach no callback: the workstation's were its two
    // openings, the phone controllers, the arrangement and the definition.
    EXPECT_EQ(h.g.ws.calls, 5);
}

// These parts are taken in silence: neither a callback of the three groups nor a connect event.
// This differs from an unknown step, which does raise an event.
TEST(EditorAnswerShapes, AcceptedWithoutACallback)
{
    struct Row {
        uint32_t type;
        unsigned command;
        uint32_t part;
    } rows[] = {
        {121, 6, 2}, {121, 6, 3}, {121, 6, 4}, {121, 6, 6}, {121, 6, 8}, {121, 7, 2}, {121, 7, 3},
        {121, 7, 4}, {121, 7, 6}, {121, 7, 7}, {122, 6, 4}, {122, 6, 5}, {122, 6, 6}, {120, 7, 21},
    };
    Harness h;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " part " + std::to_string(r.part));
        h.Feed(OpenAnswer(r.type, 1));
        // Read after the opening, which calls the group's opened callback. The sum of the three is
        // compared because the rows belong to types 121, 122 and 120, one for each group.
        const int ws = h.g.ws.calls, group = h.g.group.calls, ctrl = h.g.ctrl.calls, events = g_events;
        h.Feed(PartAnswer(r.command, r.type, r.part, 16));
        EXPECT_EQ(h.g.ws.calls + h.g.group.calls + h.g.ctrl.calls, ws + group + ctrl);
        EXPECT_EQ(g_events, events);
    }
}

// The kind of command counts as well as the part: part 3 of the COC is acknowledged as a save but
// is an error as a get, and part 2 of the directory folder is known as a get but not as a save.
TEST(EditorAnswerShapes, FileAndUnknownStepsAreProtocolErrors)
{
    // No setter fills the families' file callbacks, so a file answer has no
    // callback to reach; neither has a step no row knows.
    struct Row {
        const char* what;
        uint32_t type;
        unsigned command;
        uint32_t part;
    } rows[] = {
        {"workstation file got", 121, 6, 23},  {"workstation file sent", 121, 6, 24},
        {"workstation file saved", 121, 7, 23}, {"COC file", 112, 6, 5},
        {"COC file saved", 112, 7, 6},          {"controller file", 120, 6, 7},
        {"controller file saved", 120, 7, 8},   {"gateway file", 104, 6, 12},
        {"gateway file saved", 104, 7, 13},     {"workstation save of part 9", 121, 7, 9},
        {"gateway references", 104, 6, 4},      {"COC step 3 as a get", 112, 6, 3},
        {"directory folder save", 99, 7, 2},    {"gateway folder save", 103, 7, 2},
        {"phone library step 10", 118, 7, 10},  {"server part 4", 115, 6, 4},
    };
    Harness h;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        h.Feed(OpenAnswer(r.type, 1));
        const int events = g_events;
        // The 100 bytes of data rule out an answer too short for its address as the cause of the
        // event.
        h.Feed(PartAnswer(r.command, r.type, r.part, 100));
        EXPECT_EQ(g_events, events + 1);
    }
}

// Every row is reachable through the object slot, and its shape accepts an
// answer of its least size without reading past it; one byte less is a
// wrong size (or, below the echoed address, no answer at all).
TEST(EditorAnswerShapes, EveryRowAtItsLeastSize)
{
    for (size_t i = 0; i < kStepRowCount; ++i) {
        const StepRow& row = kStepRows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": type " + std::to_string(row.objType) + (row.record ? " record" : " open") +
                     " step " + std::to_string(row.step) + " " + mirel::editor::kShapeNames[static_cast<size_t>(row.shape)]);
        // Comparing addresses and not contents shows that the lookup returns this very row. An
        // earlier row with the same type, record flag and step would be found instead.
        ASSERT_EQ(mirel::editor::FindStepRow(row.objType, row.record, row.step), &row) << "a row hidden by another";
        // A shape that calls nothing back may leave invoke null; for the others it must be set.
        if (row.shape != Shape::Accept) {
            ASSERT_NE(row.invoke, nullptr);
        }
        if (row.shape == Shape::Fixed || row.shape == Shape::Records) {
            ASSERT_GT(row.size, 0u);
        }
        if (row.shape == Shape::Records) {
            ASSERT_GE(row.from, 72u);
            // A countAt of 0 means that the bytes give the count. Otherwise the four-byte count
            // must lie between the address and the records: at 72 with records from 76, the sum 72
            // + 4 just fits.
            ASSERT_TRUE(row.countAt == 0 || (row.countAt >= 72 && row.countAt + 4 <= row.from));
        }
        if (row.shape == Shape::Fixed) {
            // The second pointer of a split record is its start plus the split, so a split as
            // large as the record would point behind it.
            ASSERT_LT(row.split, row.size);
        }
        // New for each row, so that a status of 1003 found below cannot come from another row.
        Harness h;
        // For an open row the step is the mode, so it is reached with an open answer and the sizes
        // below do not apply.
        if (row.shape == Shape::Opened && !row.record) {
            const int events = g_events;
            h.Feed(OpenAnswer(row.objType, row.step));
            EXPECT_EQ(g_events, events);
            continue;
        }
        h.Feed(OpenAnswer(row.objType, 1));
        const uint64_t least = mirel::editor::MinimumMessage(row);
        ASSERT_GE(least, 72u);
        // The least size comes first, so the records start from a good answer before the short one
        // has to turn a status into 1003.
        for (uint64_t size : {least, least - 1, least + 1}) {
            // Below 72 the address itself is incomplete, and size - 72 would wrap round to a huge
            // number.
            if (size < 72)
                continue;
            const int events = g_events;
            // Rows marked as record are reached by a save answer, the others by a get.
            const std::vector<uint8_t> m = PartAnswer(row.record ? 7 : 6, row.objType, row.step, size - 72);
            h.Feed(m);
            // Acknowledgements, openings and silently accepted parts do not report a wrong size,
            // so no 1003 is expected from them.
            const bool wrong = size < least && row.shape != Shape::Ack && row.shape != Shape::Opened &&
                               row.shape != Shape::Accept;
            EXPECT_EQ(g_events, events) << size;
            // Whatever reached a callback points inside the message.
            for (Got* g : {&h.g.server, &h.g.coc, &h.g.ws, &h.g.panes, &h.g.radio, &h.g.lines, &h.g.sub, &h.g.sound,
                           &h.g.newDef, &h.g.ctrl, &h.g.ctrlRadio, &h.g.endPoint, &h.g.radioProps, &h.g.dg,
                           &h.g.tcp, &h.g.qsig, &h.g.sip, &h.g.iax2, &h.g.fdg, &h.g.fdir, &h.g.phoneLib,
                           &h.g.fgroup, &h.g.group}) {
                for (uint32_t at : Offsets(*g, h.messages.back()->data()))
                    EXPECT_TRUE(at == kNull || at < size) << size;
            }
            if (wrong) {
                // The table does not say which group a row reports to, so it is enough that one of
                // these records shows 1003.
                bool sawWrong = false;
                for (Got* g : {&h.g.ws, &h.g.coc, &h.g.sound, &h.g.lines, &h.g.ctrl, &h.g.ctrlRadio, &h.g.tcp,
                               &h.g.qsig, &h.g.dg, &h.g.fdg, &h.g.phoneLib, &h.g.server, &h.g.panes, &h.g.radio,
                               &h.g.newDef, &h.g.endPoint, &h.g.radioProps, &h.g.sip, &h.g.iax2})
                    sawWrong = sawWrong || g->status == 1003;
                EXPECT_TRUE(sawWrong) << size;
            }
        }
    }
}

// The shapes and how many rows each serves (printed for the record).
TEST(EditorAnswerShapes, EveryShapeServesRows)
{
    // Shape::Count comes after the real shapes and gives the number of them, so a shape added
    // before it gets its own counter here.
    size_t count[static_cast<size_t>(Shape::Count)] = {};
    for (size_t i = 0; i < kStepRowCount; ++i)
        ++count[static_cast<size_t>(kStepRows[i].shape)];
    std::string summary;
    for (size_t s = 0; s < static_cast<size_t>(Shape::Count); ++s) {
        // A shape without rows would mean a decoder that no answer can reach.
        EXPECT_GT(count[s], 0u) << mirel::editor::kShapeNames[s];
        summary += std::string(mirel::editor::kShapeNames[s]) + " " + std::to_string(count[s]) + "; ";
    }
    std::printf("%zu rows: %s\n", kStepRowCount, summary.c_str());
}
