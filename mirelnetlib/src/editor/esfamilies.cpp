/*
 * Takes one answer from the server for the object the client is working on, decodes it by a table
 * row and hands the result to a registered callback. RunOpenStep and RunRecordStep go through
 * RunStep, which snapshots the client's current object, finds the row by object type, phase and
 * step, and calls the row's invoke, an instantiation of Call. There Decode turns the message into
 * a DecodedAnswer and a Form lays it out as the callback's arguments; RunStep then sets the next
 * step. The echoed open data and last address come from the client, so they must be stored there
 * before a step runs.
 */
#include "esfamilies.h"

#include <cstring>
#include <tuple>

#include "esclient.h"
#include "objecttypes.h"

namespace mirel {
namespace editor {

// The entries follow the order of the macro list, so indexing by Shape holds only while the enum
// keeps that order. A list longer than Shape::Count does not compile; a shorter one would leave
// null pointers at the end.
const char* const kShapeNames[static_cast<size_t>(Shape::Count)] = {
#define MIREL_X(name) #name,
    MIREL_EDITOR_ANSWER_SHAPES(MIREL_X)
#undef MIREL_X
};

// Bundles what one step passes to its invoke function. It holds references, so it must not outlive
// the RunStep call whose arguments and snapshot it refers to.
struct Arrival {
    CESClient& client;
    const ReplyReader& r;
    uint64_t size;
    const CurrentObject& cur;
};

namespace {

// Offsets count from the start of the message, header included. With the gateway folder's systems
// at offset 80, behind two words, the head is 72 bytes: 24 of header and 48 of address.
constexpr uint64_t kAnswerHead = 24 + sizeof(ObjectAddress);  // header and echoed address
constexpr uint32_t kWordAfterHead = kAnswerHead + 4;
constexpr uint32_t kTwoWordsAfterHead = kAnswerHead + 8;
// The internal-abonent list's layout is open; this system's servers send
// 244 bytes a record.
constexpr uint32_t kInternalAbonent = 244;
constexpr uint32_t kDGProperty = sizeof(_DG_PROPERTY_UTF8), kRemoteSystem = sizeof(_DG_REMOTE_SYSTEM_INFO_UTF8);
constexpr uint32_t kQsigAbonent = sizeof(_DG_QSIG_IN_ABONENT);
// The layouts of these lists are open; this system's servers send 8 and 20
// bytes a record.
constexpr uint32_t kRemoteReference = 8, kLocalAddress = 20;
// Record sizes of the directory and group lists.
constexpr uint32_t kDirectory = sizeof(_FD_PROPERTY_DIRECTORY_UTF8), kPhone = sizeof(_DIR_PHONE_ABONENT_UTF8);
constexpr uint32_t kGroupRec = sizeof(_GROUP_PROPERTY_EX_UTF8), kGroupItem = sizeof(_GROUP_ITEM_CON_UTF8);
constexpr uint32_t kSoundMessage = sizeof(_WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8);
constexpr uint32_t kPhoneLinesHead = sizeof(_WS_PROPERTY_PHONE_LINES);
// The status a callback gets when the message size does not fit its row. The answer is still
// delivered with this status, not dropped.
constexpr uint32_t kWrongSize = 1003;

using S = Shape;
using E = EditorCallbacks;
using F = Field;
// The phase is part of a row's key because one step number can serve both phases: step 12 of
// OBJ_WS delivers the state arrangement when opening and is an acknowledgement when recording.
constexpr bool kOpen = false, kRecord = true;

// The Lists layouts.
constexpr Layout kDirectoryLists = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, kDirectory}, {F::List, kPhone}}};
// Both counts come from the echoed address, so the group records start right behind the head and
// the items follow them without a count word in between.
constexpr Layout kGroupLists = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, kGroupRec}, {F::List, kGroupItem}}};
constexpr Layout kGroupMembers = {
    {{F::FlagValue, 0}, {F::CountLast, 0}, {F::List, kGroupRec}, {F::PairedList, kGroupItem}}};
// The ids (four bytes each) and the name bytes after them.
constexpr Layout kAssigned = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, 4}, {F::PairedList, 1}}};
// In edit mode the echoed phone record comes first.
constexpr Layout kChangedPhones = {
    {{F::ByMode, kPhone}, {F::Count, 0}, {F::Count, 0}, {F::List, kDirectory}, {F::List, kPhone}}};
// The second count sits behind the first list, so its offset depends on the first count. With a
// 72-byte head and 2 systems, the word is at 72, the count at 76, the systems at 80 and the second
// count at 80 + 2 * kRemoteSystem; 3 references then take 24 bytes.
constexpr Layout kRemoteSystems = {
    {{F::Word, 0}, {F::Count, 0}, {F::List, kRemoteSystem}, {F::Count, 0}, {F::List, kRemoteReference}}};
// A list whose records are one byte long has a byte count, so the last Count is the length of the
// block behind it.
constexpr Layout kQsigFull = {
    {{F::Record, kDGProperty}, {F::Count, 0}, {F::List, kQsigAbonent}, {F::Count, 0}, {F::List, 1}}};
constexpr Layout kDGConfig = {{{F::Record, kDGProperty}, {F::Count, 0}, {F::List, 1}}};

// A layout reads at most two words, one record and two lists, each list
// after its count.
constexpr bool LayoutValid(const Layout& l)
{
    // DecodeLists indexes its counts array and the slots of DecodedAnswer without a bounds check,
    // so these limits are what keep it inside them.
    int words = 0, records = 0, counts = 0, lists = 0;
    for (const LayoutField& f : l.fields) {
        switch (f.field) {
        case F::End: break;
        case F::Word: ++words; break;
        case F::Record: ++records; break;
        case F::Count:
        case F::CountValue:
        case F::CountLast:
        case F::FlagValue: ++counts; break;
        case F::ByMode: break;
        case F::List:
        case F::PairedList:
            // The list is tallied before the comparison, so a second list needs two counts in
            // front of it; otherwise DecodeLists would take a zero from its untouched counts
            // array. A record size of 0 would let a count of any height pass the check against the
            // message.
            if (++lists > counts || f.size == 0)
                return false;
            break;
        }
    }
    // A count without a list is refused too, because lists take their counts by position. ByMode
    // is not tallied, as it fills no slot and only moves the read offset.
    return words <= 2 && records <= 1 && counts <= 2 && lists == counts;
}
// A new layout has to be added here by hand, because the Lists builder takes a layout without
// checking it.
static_assert(LayoutValid(kDirectoryLists) && LayoutValid(kGroupLists) && LayoutValid(kGroupMembers) &&
                  LayoutValid(kAssigned) && LayoutValid(kChangedPhones) && LayoutValid(kRemoteSystems) &&
                  LayoutValid(kQsigFull) && LayoutValid(kDGConfig),
              "layouts");

// The forms a callback is called in: each maps the decoded answer onto the
// arguments of Fn, the type of the callback's member in its group's row.
template <typename Fn>
struct Signature;
// Matches only function pointers that return bool; another type meets the undefined primary
// template and does not compile. The user data counts as a parameter, so a callback taking
// response, record and user data has kParams 3 and its record type is parameter 1.
template <typename... P>
struct Signature<bool (*)(P...)> {
    static constexpr size_t kParams = sizeof...(P);
    template <size_t I>
    using Param = typename std::tuple_element<I, std::tuple<P...>>::type;
};
template <typename Fn, size_t I>
using Param = typename Signature<Fn>::template Param<I>;
// Gives the callback a pointer of its own declared type at the bytes of the answer, without
// copying them. Nothing compares that type with the row's record size, so the two must be changed
// together.
template <typename Fn, size_t I>
Param<Fn, I> Ptr(uint8_t* p)
{
    return reinterpret_cast<Param<Fn, I>>(p);
}
// Converts a decoded word to the integer type the callback declares, so one form serves signed and
// unsigned signatures alike.
template <typename Fn, size_t I>
Param<Fn, I> Num(uint32_t v)
{
    return static_cast<Param<Fn, I>>(v);
}
using D = DecodedAnswer;
using Resp = _CurObjectResponse;

// (response, edit)
template <typename Fn>
struct OpenedForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, d.edit, ud); }
};
// (response, the open's extra word, edit)
template <typename Fn>
struct OpenedExtraForm {
    // For an opening, Decode puts the echoed extra word in word 0; nothing is read from the
    // message for it.
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, d.word[0], d.edit, ud); }
};
// (response)
template <typename Fn>
struct AckForm {
    static void Call(Fn f, Resp* r, const D&, void* ud) { f(r, ud); }
};
// (response, record), or (response, record, second record)
template <typename Fn>
struct FixedForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        // The user data is the fourth parameter when there are two records. The test must be made
        // at compile time, because a callback with three parameters cannot be called with four
        // arguments, nor the reverse.
        if constexpr (Signature<Fn>::kParams == 4)
            f(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.second), ud);
        else
            f(r, Ptr<Fn, 1>(d.record), ud);
    }
};
// (response, list, count)
template <typename Fn>
struct ListForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, Ptr<Fn, 1>(d.list[0]), d.count[0], ud); }
};
// (status, list, count)
template <typename Fn>
struct StatusListForm {
    // Passes the bare status in place of the response, so the response that Decode builds goes
    // unused here and the step and length do not reach the callback.
    static void Call(Fn f, Resp*, const D& d, void* ud) { f(Num<Fn, 0>(d.status), Ptr<Fn, 1>(d.list[0]), d.count[0], ud); }
};
// (response, head record, list, count)
template <typename Fn>
struct HeadListForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], ud);
    }
};
// (response, word 0, word 1, list)
template <typename Fn>
struct WordsRecordForm {
    // No count is passed. The rows using this form set Min so that one whole record must be
    // present; on a wrong size the callback has the status in the response to go by.
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, d.word[0], d.word[1], Ptr<Fn, 3>(d.list[0]), ud); }
};
// (response, word 0, the echoed value word, word 1, list)
template <typename Fn>
struct LegalTypesForm {
    // Word 1 is the byte count of the list, which the row's Word1Counts gate has checked against
    // the message. The selector is filled in by Decode itself and not by the shape's decoder.
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, d.word[0], d.selector, d.word[1], Ptr<Fn, 4>(d.list[0]), ud);
    }
};
// (response, word 0 (as the signature's integer), list)
template <typename Fn>
struct WordBytesForm {
    // The number of bytes in the list is not an argument. Rows with Length::Tail put it in the
    // length given to PartResponse.
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, Num<Fn, 1>(d.word[0]), Ptr<Fn, 2>(d.list[0]), ud); }
};
// (response, word 0, list, count)
template <typename Fn>
struct WordListForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, d.word[0], Ptr<Fn, 2>(d.list[0]), d.count[0], ud); }
};
// (response, list 0, count 0, list 1, count 1)
template <typename Fn>
struct TwoListsForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, Ptr<Fn, 1>(d.list[0]), d.count[0], Ptr<Fn, 3>(d.list[1]), d.count[1], ud);
    }
};
// (response, list 0, list 1, count 1)
template <typename Fn>
struct ListAndListForm {
    // The first list goes without its count. In the group rows that count is 0 or 1, so a null
    // pointer already says there is no group record.
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, Ptr<Fn, 1>(d.list[0]), Ptr<Fn, 2>(d.list[1]), d.count[1], ud);
    }
};
// (response, count 0, list 0, count 1, list 1)
template <typename Fn>
struct CountedPairForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, d.count[0], Ptr<Fn, 2>(d.list[0]), d.count[1], Ptr<Fn, 4>(d.list[1]), ud);
    }
};
// (response, word 0, list 0, count 0, list 1, count 1)
template <typename Fn>
struct WordTwoListsForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, d.word[0], Ptr<Fn, 2>(d.list[0]), d.count[0], Ptr<Fn, 4>(d.list[1]), d.count[1], ud);
    }
};
// (response, record, list 0, count 0, list 1, count 1)
template <typename Fn>
struct RecordTwoListsForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud)
    {
        f(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], Ptr<Fn, 4>(d.list[1]), d.count[1], ud);
    }
};
// (response, record, list 0, count 0, a request id of 0)
template <typename Fn>
struct RecordListForm {
    static void Call(Fn f, Resp* r, const D& d, void* ud) { f(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], 0, ud); }
};

// The group a row of EditorCallbacks holds.
template <typename Member>
struct GroupOfRow;
// Takes the group type out of a pointer to member: for &EditorCallbacks::server it yields the type
// of that member, so a table row names its group only once.
template <typename G>
struct GroupOfRow<G EditorCallbacks::*> {
    using type = G;
};
template <auto Row>
using GroupOf = typename GroupOfRow<decltype(Row)>::type;

// Decodes the answer by the row's shape into d; returns the response the
// callback receives (defined with the shapes below).
Resp Decode(const StepRow& row, const Arrival& a, DecodedAnswer& d);

// The row's callback: the member Function of the group in row Row, called
// in Form. The group is copied once, so its function and user data come
// from one registration.
template <template <typename> class Form, auto Row, auto Function>
bool Call(const StepRow& row, const Arrival& a)
{
    // Row is a compile-time constant, so each combination of form, group and function becomes a
    // plain function whose address the table can store.
    const GroupOf<Row> group = a.client.Callbacks(Row);
    auto f = group.*Function;
    void* const ud = row.userData ? row.userData(a.client) : group.userData;
    // Without a callback or its user data the answer is not decoded. An optional row still counts
    // as handled and the step moves on; for other rows RunStep returns false and leaves the step
    // as it was.
    if (!f || !ud)
        return row.optional;
    DecodedAnswer d;
    Resp resp = Decode(row, a, d);
    // The callback runs even when decoding failed, with the failure in the status, and its own
    // result is ignored. The response is a local, so the pointer to it is good only during the
    // call.
    Form<decltype(f)>::Call(f, &resp, d, ud);
    return true;
}
// Matches the userData column, so a row can take its function from one group and its user data
// from another. The two then come from separate Callbacks calls.
template <auto Row>
void* GroupUserData(CESClient& client)
{
    return client.Callbacks(Row).userData;
}

// Row builder: the defaults of StepRow, changed one column at a time.
struct B {
    // Each setter changes a copy and returns it, so calls chain inside a constant expression and
    // the order matters only when the same column is set twice, where the last call wins.
    StepRow r;
    constexpr B(uint32_t type, bool record, uint32_t step, Shape shape, Invoke invoke) : r()
    {
        r.objType = type;
        r.record = record;
        r.step = step;
        r.shape = shape;
        r.invoke = invoke;
    }
    constexpr B Resp(int32_t s) const { B b = *this; b.r.respStep = s; return b; }
    constexpr B Next(int32_t n) const { B b = *this; b.r.next = n; return b; }
    constexpr B Optional() const { B b = *this; b.r.optional = true; return b; }
    constexpr B Split(uint32_t s) const { B b = *this; b.r.split = s; return b; }
    constexpr B From(uint32_t f) const { B b = *this; b.r.from = f; return b; }
    constexpr B CountAt(uint32_t c) const { B b = *this; b.r.countAt = c; return b; }
    constexpr B Min(uint32_t m) const { B b = *this; b.r.min = m; return b; }
    constexpr B Gated(Gate g) const { B b = *this; b.r.gate = g; return b; }
    constexpr B Len(Length l) const { B b = *this; b.r.length = l; return b; }
    constexpr B UserData(UserDataOf u) const { B b = *this; b.r.userData = u; return b; }
    constexpr B Exact() const { B b = *this; b.r.exact = true; return b; }
    constexpr B Result() const { B b = *this; b.r.result = true; return b; }
    // Lets a finished chain stand directly as an element of the StepRow table.
    constexpr operator StepRow() const { return r; }
};

// Row: the group's row in EditorCallbacks; Function: the callback's member
// there (a group of one callback: its registration's function).
template <auto Row, template <typename> class Form = OpenedForm>
constexpr B Opened(uint32_t type, bool record, uint32_t step, int32_t next)
{
    // Optional, so that opening an object goes on when its group has no opened callback
    // registered. The group type must have a member called opened, or the row does not compile.
    return B(type, record, step, S::Opened, &Call<Form, Row, &GroupOf<Row>::opened>).Next(next).Optional();
}
// The null invoke makes RunStep skip decoding and callback and only set the next step, so the size
// of such an answer is not checked.
constexpr B Accept(uint32_t type, bool record, uint32_t step) { return B(type, record, step, S::Accept, nullptr).Optional(); }
template <auto Row>
constexpr B Ack(uint32_t type, uint32_t step)
{
    // Acknowledgements exist only in the record phase, so the phase is fixed here. The group must
    // have a member called acknowledged.
    return B(type, kRecord, step, S::Ack, &Call<AckForm, Row, &GroupOf<Row>::acknowledged>);
}
// The commit: exactly the echoed address, whose result word is the status.
template <auto Row>
constexpr B Commit(uint32_t type, uint32_t step) { return Ack<Row>(type, step).Exact().Result(); }
// The callback takes one record, or two (with the split).
template <auto Row, auto Function = &GroupOf<Row>::function>
constexpr B Fixed(uint32_t type, bool record, uint32_t step, uint32_t size)
{
    // For two records the size must cover both, while Split gives the offset of the second. The
    // workstation's sound row adds the two structure sizes and splits after the first.
    B b(type, record, step, S::Fixed, &Call<FixedForm, Row, Function>);
    b.r.size = size;
    return b;
}
template <template <typename> class Form, auto Row, auto Function = &GroupOf<Row>::function>
constexpr B Records(uint32_t type, bool record, uint32_t step, uint32_t size)
{
    // The records start right behind the head unless the row moves them with From. A size of 1
    // turns the record count into a byte count, which is how the rows for names and type lists use
    // it. The size must not be 0, since DecodeRecords divides by it.
    B b(type, record, step, S::Records, &Call<Form, Row, Function>);
    b.r.size = size;
    b.r.from = kAnswerHead;
    return b;
}
template <template <typename> class Form, auto Row, auto Function = &GroupOf<Row>::function>
constexpr B Lists(uint32_t type, bool record, uint32_t step, const Layout& layout)
{
    // Only the address of the layout is stored, so the argument must have static storage like the
    // constants above; a temporary would leave the row with a dangling pointer.
    B b(type, record, step, S::Lists, &Call<Form, Row, Function>);
    b.r.layout = &layout;
    return b;
}

}  // namespace

// clang-format off
const StepRow kStepRows[] = {
    // server
    Opened<&E::server>(OBJ_CONTROL, kOpen, 0, kSameStep),
    Opened<&E::server>(OBJ_CONTROL, kOpen, 1, kSameStep),
    Fixed<&E::server, &ServerCallbacks::property>(OBJ_CONTROL, kOpen, 2, sizeof(_CONTROL_PROPERTY_UTF8)).Resp(3),
    Opened<&E::server>(OBJ_CONTROL, kRecord, 0, 12),
    Opened<&E::server>(OBJ_CONTROL, kRecord, 1, 12),
    Ack<&E::server>(OBJ_CONTROL, 3),
    Ack<&E::server>(OBJ_CONTROL, 5),
    // the server's commit acknowledgement may carry more than the address
    Ack<&E::server>(OBJ_CONTROL, 6).Result(),
    // COC (the property answer with its texts is taken by the frame)
    Opened<&E::coc>(OBJ_COC, kOpen, 0, 1),
    Opened<&E::coc>(OBJ_COC, kOpen, 1, 1),
    Records<LegalTypesForm, &E::coc, &COCCallbacks::legalTypes>(OBJ_COC, kOpen, 4, 1).From(kTwoWordsAfterHead).Gated(Gate::Word1Counts).Next(12),
    Opened<&E::coc>(OBJ_COC, kRecord, 0, 12),
    Opened<&E::coc>(OBJ_COC, kRecord, 1, 12),
    Ack<&E::coc>(OBJ_COC, 3),
    Commit<&E::coc>(OBJ_COC, 7),
    // workstation: opening, the connection lists, the arrangements
    Opened<&E::ws>(OBJ_WS, kOpen, 0, 12),
    Opened<&E::ws>(OBJ_WS, kOpen, 1, 12),
    Accept(OBJ_WS, kOpen, 2).Next(3),
    Accept(OBJ_WS, kOpen, 3).Next(4),
    Accept(OBJ_WS, kOpen, 4).Next(5),
    Records<ListForm, &E::ws, &WSCallbacks::phoneControllers>(OBJ_WS, kOpen, 5, sizeof(_PHONECONTROLLER_CON_UTF8)).Len(Length::Count).Optional().Next(6),
    Accept(OBJ_WS, kOpen, 6).Next(7),
    Records<ListForm, &E::radioWS, &RadioWSCallbacks::radioCon>(OBJ_WS, kOpen, 7, sizeof(_RADIOABONENT_CON_UTF8)).Len(Length::Count).Optional().Next(8),
    Accept(OBJ_WS, kOpen, 8).Next(8),
    Records<ListForm, &E::ws, &WSCallbacks::stateArrange>(OBJ_WS, kOpen, 12, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    Records<ListForm, &E::radioWS, &RadioWSCallbacks::radioTX>(OBJ_WS, kOpen, 19, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    Records<ListForm, &E::radioWS, &RadioWSCallbacks::radioListen>(OBJ_WS, kOpen, 20, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    // the phone lines' 28-byte record, then their arrangement
    Records<HeadListForm, &E::phoneLinesWS, &PhoneLinesWSCallbacks::arrange>(OBJ_WS, kOpen, 21, sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8))
        .From(kAnswerHead + kPhoneLinesHead).Len(Length::Count).Optional().Next(2),
    Fixed<&E::phoneLinesWS, &PhoneLinesWSCallbacks::state>(OBJ_WS, kOpen, 22, sizeof(_WS_PROPERTY_PHONE_LINES)).Optional().Next(2),
    // workstation: the fixed parts
    Fixed<&E::ws, &WSCallbacks::sound>(OBJ_WS, kOpen, 10, sizeof(_WS_SOUNDVOLUMESSTATE) + sizeof(_WS_SOUNDMESSAGESSTATE_UTF8))
        .Split(sizeof(_WS_SOUNDVOLUMESSTATE)).Resp(11),
    Fixed<&E::ws, &WSCallbacks::defEx>(OBJ_WS, kOpen, 11, sizeof(_WS_DEFEX_UTF8)),
    Fixed<&E::panesWS, &PanesWSCallbacks::conPage>(OBJ_WS, kOpen, 14, sizeof(CS_CONPAGEPANESTATE_UTF8)),
    Fixed<&E::panesWS, &PanesWSCallbacks::conButton>(OBJ_WS, kOpen, 15, sizeof(CONBUTTONPANESTATE)),
    Fixed<&E::panesWS, &PanesWSCallbacks::phonePage>(OBJ_WS, kOpen, 16, sizeof(CS_PHONEPAGEPANESTATE_UTF8)),
    Fixed<&E::radioWS, &RadioWSCallbacks::listenPane>(OBJ_WS, kOpen, 17, sizeof(RADIOLISTENPANESTATE)),
    Fixed<&E::radioWS, &RadioWSCallbacks::txPane>(OBJ_WS, kOpen, 18, sizeof(RADIOTXPANESTATE)),
    Fixed<&E::newDefExWS>(OBJ_WS, kOpen, 29, sizeof(_WS_NDEFEX_UTF8)),
    Records<StatusListForm, &E::listSubWS>(OBJ_WS, kOpen, 26, sizeof(_WS_SUBWS_ITEM_UTF8)),
    // two words, then at least one sound message
    Records<WordsRecordForm, &E::soundMessagesWS>(OBJ_WS, kOpen, 27, kSoundMessage)
        .From(kTwoWordsAfterHead).Min(kTwoWordsAfterHead + kSoundMessage),
    Records<WordsRecordForm, &E::soundMessagesWS>(OBJ_WS, kOpen, 28, kSoundMessage)
        .From(kTwoWordsAfterHead).Min(kTwoWordsAfterHead + kSoundMessage),
    // workstation: acknowledgements
    Opened<&E::ws>(OBJ_WS, kRecord, 0, 12),
    Opened<&E::ws>(OBJ_WS, kRecord, 1, 12),
    Accept(OBJ_WS, kRecord, 2),
    Accept(OBJ_WS, kRecord, 3),
    Accept(OBJ_WS, kRecord, 4),
    Accept(OBJ_WS, kRecord, 6),
    Accept(OBJ_WS, kRecord, 7),
    Ack<&E::ws>(OBJ_WS, 5),
    Ack<&E::ws>(OBJ_WS, 10),
    Ack<&E::ws>(OBJ_WS, 11),
    Ack<&E::ws>(OBJ_WS, 12).Optional(),
    Ack<&E::ws>(OBJ_WS, 14),
    Ack<&E::ws>(OBJ_WS, 15),
    Ack<&E::ws>(OBJ_WS, 16),
    Ack<&E::ws>(OBJ_WS, 17),
    Ack<&E::ws>(OBJ_WS, 18),
    Ack<&E::ws>(OBJ_WS, 19),
    Ack<&E::ws>(OBJ_WS, 20),
    Ack<&E::ws>(OBJ_WS, 21),
    Ack<&E::ws>(OBJ_WS, 22),
    Ack<&E::ws>(OBJ_WS, 27),
    Ack<&E::ws>(OBJ_WS, 28),
    Ack<&E::ws>(OBJ_WS, 29),
    Commit<&E::ws>(OBJ_WS, 25),
    // controller: a save's acknowledgement carries the saved data back
    Opened<&E::ctrl>(OBJ_CONTROLLER, kOpen, 0, kSameStep),
    Opened<&E::ctrl>(OBJ_CONTROLLER, kOpen, 1, kSameStep),
    Fixed<&E::ctrl, &CtrlCallbacks::property>(OBJ_CONTROLLER, kOpen, 2, sizeof(_CTRL_PROPERTY_UTF8)),
    Fixed<&E::ctrl, &CtrlCallbacks::tune>(OBJ_CONTROLLER, kOpen, 4, sizeof(_CTRL_TUNE_UTF8)),
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::legalTypes>(OBJ_CONTROLLER, kOpen, 6, 1).From(kWordAfterHead).Len(Length::Tail),
    Records<ListForm, &E::ctrlRadioGroup>(OBJ_CONTROLLER, kOpen, 9, sizeof(_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8))
        .From(kWordAfterHead).Len(Length::Tail),
    Fixed<&E::ctrl, &CtrlCallbacks::telephony>(OBJ_CONTROLLER, kOpen, 13, sizeof(_CTRL_MFC_R2_UTF8)),
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::abonentsNames>(OBJ_CONTROLLER, kOpen, 15, 1).From(kWordAfterHead).Len(Length::Tail),
    Records<ListForm, &E::ctrl, &CtrlCallbacks::allInternalAbonents>(OBJ_CONTROLLER, kOpen, 17, kInternalAbonent).From(kWordAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
    Lists<CountedPairForm, &E::ctrl, &CtrlCallbacks::assignedInAbonents>(OBJ_CONTROLLER, kOpen, 18, kAssigned),
    Fixed<&E::ctrlEndPoint>(OBJ_CONTROLLER, kOpen, 23, sizeof(_CTRL_ENDPOINT)),
    Fixed<&E::ctrlRadioPropertyesEx>(OBJ_CONTROLLER, kOpen, 25, sizeof(_CTRL_PROPERTYESEX_RADIO)),
    Opened<&E::ctrl>(OBJ_CONTROLLER, kRecord, 0, 12),
    Opened<&E::ctrl>(OBJ_CONTROLLER, kRecord, 1, 12),
    Fixed<&E::ctrl, &CtrlCallbacks::property>(OBJ_CONTROLLER, kRecord, 3, sizeof(_CTRL_PROPERTY_UTF8)),
    Fixed<&E::ctrl, &CtrlCallbacks::tune>(OBJ_CONTROLLER, kRecord, 5, sizeof(_CTRL_TUNE_UTF8)),
    // the radio-group change is one of the controller's functions but goes
    // with the radio group's user data
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::changeRadioGroup>(OBJ_CONTROLLER, kRecord, 10, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(&GroupUserData<&E::ctrlRadioGroup>),
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::changeRadioGroup>(OBJ_CONTROLLER, kRecord, 11, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(&GroupUserData<&E::ctrlRadioGroup>),
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::changeRadioGroup>(OBJ_CONTROLLER, kRecord, 12, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(&GroupUserData<&E::ctrlRadioGroup>),
    Fixed<&E::ctrl, &CtrlCallbacks::telephony>(OBJ_CONTROLLER, kRecord, 14, sizeof(_CTRL_MFC_R2_UTF8)),
    Records<WordBytesForm, &E::ctrl, &CtrlCallbacks::abonentsNames>(OBJ_CONTROLLER, kRecord, 16, 1).From(kWordAfterHead).Len(Length::Tail),
    Lists<CountedPairForm, &E::ctrl, &CtrlCallbacks::assignedInAbonents>(OBJ_CONTROLLER, kRecord, 19, kAssigned),
    Accept(OBJ_CONTROLLER, kRecord, 21),
    Commit<&E::ctrl>(OBJ_CONTROLLER, 22),
    Fixed<&E::ctrlEndPoint>(OBJ_CONTROLLER, kRecord, 24, sizeof(_CTRL_ENDPOINT)),
    Fixed<&E::ctrlRadioPropertyesEx>(OBJ_CONTROLLER, kRecord, 26, sizeof(_CTRL_PROPERTYESEX_RADIO)),
    // directory folder, phone library, group folder, group: the list counts
    // travel in the echoed address (value word first list, last word second)
    Opened<&E::fDirectory>(OBJ_DIRECTORY_FOLDER, kOpen, 0, kSameStep),
    Opened<&E::fDirectory>(OBJ_DIRECTORY_FOLDER, kOpen, 1, kSameStep),
    Lists<TwoListsForm, &E::fDirectory, &FDirectoryCallbacks::list>(OBJ_DIRECTORY_FOLDER, kOpen, 2, kDirectoryLists).Len(Length::Tail),
    Opened<&E::phoneLib>(OBJ_DIRECTORY, kOpen, 0, kSameStep),
    Opened<&E::phoneLib>(OBJ_DIRECTORY, kOpen, 1, kSameStep),
    Lists<ListAndListForm, &E::phoneLib, &PhoneLibCallbacks::directory>(OBJ_DIRECTORY, kOpen, 4, kDirectoryLists).Len(Length::Tail),
    // a u32 count of stations whose bytes run to the end
    Records<WordListForm, &E::phoneLib, &PhoneLibCallbacks::stations>(OBJ_DIRECTORY, kOpen, 5, 1).From(kWordAfterHead).Gated(Gate::Word0NotZero)
        .Len(Length::Tail),
    Ack<&E::phoneLib>(OBJ_DIRECTORY, 2),
    Ack<&E::phoneLib>(OBJ_DIRECTORY, 3),
    Ack<&E::phoneLib>(OBJ_DIRECTORY, 4),
    Ack<&E::phoneLib>(OBJ_DIRECTORY, 5).Resp(4),
    Lists<ListAndListForm, &E::phoneLib, &PhoneLibCallbacks::directory>(OBJ_DIRECTORY, kRecord, 6, kChangedPhones).Len(Length::Tail),
    Lists<ListAndListForm, &E::phoneLib, &PhoneLibCallbacks::directory>(OBJ_DIRECTORY, kRecord, 7, kChangedPhones).Len(Length::Tail),
    Lists<ListAndListForm, &E::phoneLib, &PhoneLibCallbacks::directory>(OBJ_DIRECTORY, kRecord, 8, kChangedPhones).Len(Length::Tail),
    Lists<ListAndListForm, &E::phoneLib, &PhoneLibCallbacks::directory>(OBJ_DIRECTORY, kRecord, 9, kChangedPhones).Len(Length::Tail),
    Commit<&E::phoneLib>(OBJ_DIRECTORY, 12),
    Opened<&E::fGroup>(OBJ_GROUP_FOLDER, kOpen, 0, kSameStep),
    Opened<&E::fGroup>(OBJ_GROUP_FOLDER, kOpen, 1, kSameStep),
    Lists<TwoListsForm, &E::fGroup, &FGroupCallbacks::list>(OBJ_GROUP_FOLDER, kOpen, 2, kGroupLists).Len(Length::Tail),
    Ack<&E::fGroup>(OBJ_GROUP_FOLDER, 2),
    Commit<&E::fGroup>(OBJ_GROUP_FOLDER, 6),
    Opened<&E::groupAbonent>(OBJ_GROUP, kOpen, 0, kSameStep),
    Opened<&E::groupAbonent>(OBJ_GROUP, kOpen, 1, kSameStep),
    Lists<ListAndListForm, &E::groupAbonent, &GroupAbonentCallbacks::property>(OBJ_GROUP, kOpen, 2, kGroupMembers).Len(Length::Tail),
    Lists<ListAndListForm, &E::groupAbonent, &GroupAbonentCallbacks::property>(OBJ_GROUP, kOpen, 3, kGroupMembers).Len(Length::Tail),
    Accept(OBJ_GROUP, kOpen, 4),
    Accept(OBJ_GROUP, kOpen, 5),
    Accept(OBJ_GROUP, kOpen, 6),
    Ack<&E::groupAbonent>(OBJ_GROUP, 2),
    Ack<&E::groupAbonent>(OBJ_GROUP, 3),
    Commit<&E::groupAbonent>(OBJ_GROUP, 9),
    // digital gateway: the parts of its protocols, acknowledged by the group of the step's protocol
    Opened<&E::dg, OpenedExtraForm>(OBJ_DIGITAL_GATEWAY, kOpen, 0, kSameStep),
    Opened<&E::dg, OpenedExtraForm>(OBJ_DIGITAL_GATEWAY, kOpen, 1, kSameStep),
    Fixed<&E::tcpDG, &TCPDGCallbacks::property>(OBJ_DIGITAL_GATEWAY, kOpen, 2, kDGProperty),
    Lists<WordTwoListsForm, &E::tcpDG, &TCPDGCallbacks::remoteSystems>(OBJ_DIGITAL_GATEWAY, kOpen, 3, kRemoteSystems),
    Records<ListForm, &E::tcpDG, &TCPDGCallbacks::localInterfaces>(OBJ_DIGITAL_GATEWAY, kOpen, 7, kLocalAddress).From(kWordAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
    Fixed<&E::qsigDG, &QSIGDGCallbacks::property>(OBJ_DIGITAL_GATEWAY, kOpen, 8, kDGProperty),
    Records<ListForm, &E::qsigDG, &QSIGDGCallbacks::abonentNumbers>(OBJ_DIGITAL_GATEWAY, kOpen, 9, kQsigAbonent).From(kWordAfterHead).CountAt(kAnswerHead),
    Records<ListForm, &E::qsigDG, &QSIGDGCallbacks::config>(OBJ_DIGITAL_GATEWAY, kOpen, 10, 1),
    Lists<RecordTwoListsForm, &E::qsigDG, &QSIGDGCallbacks::fullConfig>(OBJ_DIGITAL_GATEWAY, kOpen, 11, kQsigFull),
    Fixed<&E::sipDG, &DGProtocolCallbacks::property>(OBJ_DIGITAL_GATEWAY, kOpen, 15, kDGProperty),
    Fixed<&E::iax2DG, &DGProtocolCallbacks::property>(OBJ_DIGITAL_GATEWAY, kOpen, 16, kDGProperty),
    Lists<RecordListForm, &E::dg, &DGCallbacks::config>(OBJ_DIGITAL_GATEWAY, kOpen, 17, kDGConfig),
    Lists<RecordListForm, &E::dg, &DGCallbacks::numPlan>(OBJ_DIGITAL_GATEWAY, kOpen, 19, kDGConfig),
    Ack<&E::tcpDG>(OBJ_DIGITAL_GATEWAY, 2),
    Ack<&E::qsigDG>(OBJ_DIGITAL_GATEWAY, 8),
    Ack<&E::qsigDG>(OBJ_DIGITAL_GATEWAY, 10),
    Ack<&E::sipDG>(OBJ_DIGITAL_GATEWAY, 15),
    Ack<&E::iax2DG>(OBJ_DIGITAL_GATEWAY, 16),
    Commit<&E::dg>(OBJ_DIGITAL_GATEWAY, 14),
    Ack<&E::dg>(OBJ_DIGITAL_GATEWAY, 18),
    Ack<&E::dg>(OBJ_DIGITAL_GATEWAY, 20),
    // the gateway folder: the count, a spare word, the systems from offset 80
    Opened<&E::fdg>(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 0, kSameStep),
    Opened<&E::fdg>(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 1, kSameStep),
    Records<ListForm, &E::fdg, &FDGCallbacks::remoteSystems>(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 2, kRemoteSystem).From(kTwoWordsAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
};
// clang-format on
const size_t kStepRowCount = sizeof kStepRows / sizeof kStepRows[0];

// A linear search in which the first match wins, so a second row with the same type, phase and
// step would never be reached. Null means the answer has no place in the current step.
const StepRow* FindStepRow(uint32_t objType, bool record, uint32_t step)
{
    for (const StepRow& r : kStepRows)
        if (r.objType == objType && r.record == record && r.step == step)
            return &r;
    return nullptr;
}

namespace {

// Caps at the largest 32-bit value instead of wrapping; a plain cast would turn 2^32 + 5 into 5.
uint32_t Length32(uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

// The message as it arrived, read by message offsets (the header first);
// every read is bounded by the bytes that arrived.
struct Message {
    const ReplyReader& r;
    uint64_t size;
    // Subtracts instead of adding, so a huge n cannot wrap round and pass. The order counts: size
    // - at is only meaningful once at <= size is known, and at - 24 once at >= 24 is. With a size
    // of 100, Has(96, 4) passes this part and Has(98, 4) fails.
    bool Has(uint64_t at, uint64_t n) const { return at >= 24 && at <= size && n <= size - at && r.Has(at - 24, n); }
    // Returns 0 for a word that did not arrive, so a caller that must tell that from a real zero
    // has to ask Has first.
    uint32_t U32(uint64_t at) const { return Has(at, 4) ? r.U32(at - 24) : 0; }
    // Makes no check of its own: callers first establish that the bytes are there.
    uint8_t* At(uint64_t at) const { return r.At<uint8_t>(at - 24); }
};

// Sets nothing but the status, so records, lists and counts keep the values a fresh DecodedAnswer
// has.
DecodedAnswer WrongSize()
{
    DecodedAnswer d;
    d.status = kWrongSize;
    return d;
}

DecodedAnswer DecodeAck(const StepRow& row, const Message& m, const CurrentObject& cur)
{
    DecodedAnswer d;
    // An exact row takes the head and nothing more; other rows allow extra bytes behind it, which
    // are not decoded but do count in the length.
    const bool fits = row.exact ? m.size == kAnswerHead : m.size >= kAnswerHead;
    // A bad size takes precedence over the result word. Rows without Result report 0 whatever the
    // echoed address says.
    d.status = !fits ? kWrongSize : row.result ? cur.lastAddress.result : 0;
    d.length = Length32(m.size);
    return d;
}

DecodedAnswer DecodeFixed(const StepRow& row, const Message& m)
{
    // The size must match to the byte: a longer message is refused as well, since the row
    // describes the whole answer.
    if (m.size != kAnswerHead + row.size || !m.Has(kAnswerHead, row.size))
        return WrongSize();
    DecodedAnswer d;
    d.record = m.At(kAnswerHead);
    // The second record is a pointer into the same bytes, not a separate block, and is null for
    // rows without a split.
    d.second = row.split ? d.record + row.split : nullptr;
    d.length = Length32(m.size - kAnswerHead);
    return d;
}

DecodedAnswer DecodeRecords(const StepRow& row, const Message& m)
{
    // A row with no start of its own means right behind the head. Taking the larger of start and
    // minimum keeps every later size - from free of underflow.
    const uint64_t from = row.from ? row.from : kAnswerHead;
    const uint64_t min = row.min > from ? row.min : from;
    if (m.size < min || !m.Has(kAnswerHead, from - kAnswerHead))
        return WrongSize();
    DecodedAnswer d;
    // Reads as many whole words as fit between the head and the records, at most two. With a head
    // of 72, a start of 76 gives one word, 80 gives two and 72 none.
    for (uint64_t i = 0; i < 2 && kAnswerHead + 4 * (i + 1) <= from; ++i)
        d.word[i] = m.U32(kAnswerHead + 4 * i);
    // Whatever lies between head and records is also offered as a record, which is how the phone
    // lines row gets its leading structure.
    d.record = from > kAnswerHead ? m.At(kAnswerHead) : nullptr;
    // Division drops an incomplete record at the end. For the local addresses, 20 bytes each from
    // 76, a message of 140 bytes holds 64 / 20 = 3; a stated count of 2 then delivers 2, and a
    // count of 4 is refused.
    const uint64_t present = (m.size - from) / row.size;
    uint64_t n = present;
    if (row.countAt) {
        // A count that claims more records than arrived is a wrong size.
        n = m.U32(row.countAt);
        if (n > present)
            return WrongSize();
    }
    // A closed gate empties the list but is no error: the status stays as it was and the callback
    // is still called, with a count of 0 and a null list.
    bool open = true;
    switch (row.gate) {
    case Gate::Always: break;
    case Gate::Word0NotZero: open = d.word[0] != 0; break;
    case Gate::Word0NotNegative: open = static_cast<int32_t>(d.word[0]) >= 0; break;
    case Gate::Word1Counts:
        // Word 1 is a byte count here, so it is compared with the remaining bytes and not with the
        // number of records.
        if (d.word[1] > m.size - from)
            return WrongSize();
        open = d.word[1] != 0;
        break;
    }
    if (!open)
        n = 0;
    d.count[0] = Length32(n);
    // A null list stands for no records, so the callback never gets a pointer to the end of the
    // message.
    d.list[0] = n ? m.At(from) : nullptr;
    // Says what the response's length measures: the bytes behind the head, the bytes from the
    // first record on, or the number of records. The byte lengths come from the message size, so
    // they stay above 0 when a gate has emptied the list.
    switch (row.length) {
    case Length::Data: d.length = Length32(m.size - kAnswerHead); break;
    case Length::Tail: d.length = Length32(m.size - from); break;
    case Length::Count: d.length = d.count[0]; break;
    }
    return d;
}

// Walks the layout field by field with one running offset. Each field is checked with Has before
// the offset passes it, so the offset cannot run beyond the message.
DecodedAnswer DecodeLists(const StepRow& row, const Message& m, const CurrentObject& cur)
{
    if (m.size < kAnswerHead || !row.layout)
        return WrongSize();
    DecodedAnswer d;
    uint64_t at = kAnswerHead, listsFrom = 0;
    uint64_t counts[2] = {0, 0};
    size_t words = 0, nCounts = 0, lists = 0;
    // An End field does nothing and does not stop the loop; the unused fields after a layout's
    // last entry pass through here.
    for (const LayoutField& f : row.layout->fields) {
        switch (f.field) {
        case F::End: break;
        case F::Word:
            if (!m.Has(at, 4))
                return WrongSize();
            d.word[words++] = m.U32(at);
            at += 4;
            break;
        case F::Record:
            if (!m.Has(at, f.size))
                return WrongSize();
            d.record = m.At(at);
            at += f.size;
            break;
        case F::Count:
            if (!m.Has(at, 4))
                return WrongSize();
            counts[nCounts++] = m.U32(at);
            at += 4;
            break;
        // This count and the two below come from the echoed address, so they leave the offset
        // where it is.
        case F::CountValue: counts[nCounts++] = cur.lastAddress.value; break;
        case F::CountLast: counts[nCounts++] = cur.lastAddress.result; break;
        // The value word only says whether the record is there: 7 gives a count of 1, not 7.
        case F::FlagValue: counts[nCounts++] = cur.lastAddress.value != 0 ? 1 : 0; break;
        case F::ByMode: {
            // Only view (0) and edit (1) exist: another echoed mode says
            // nothing about where the data starts.
            const uint32_t mode = cur.openEcho.mode;
            if (mode > 1 || !m.Has(at, uint64_t{f.size} * mode))
                return WrongSize();
            // Mode 0 skips nothing and mode 1 skips one record. The skipped record is not handed
            // to the callback.
            at += uint64_t{f.size} * mode;
            break;
        }
        case F::List:
        case F::PairedList: {
            // Lists take counts in order, so the first list uses the first count even when both
            // counts come before it, as in kAssigned.
            const uint64_t n = counts[lists];
            // Zero can mark "no list yet" because a list starts at the end of the head at the
            // earliest. An empty first list still sets the start.
            if (!listsFrom)
                listsFrom = at;
            if (!m.Has(at, n * f.size))   // a u32 count times a u32 size fits in 64 bits
                return WrongSize();
            d.count[lists] = static_cast<uint32_t>(n);
            // A paired list belongs to the first one: names without ids, or members without a
            // group, are given as a null pointer. The count is kept and the offset still moves
            // past the bytes.
            const bool paired = f.field == F::PairedList && d.count[0] == 0;
            d.list[lists] = n && !paired ? m.At(at) : nullptr;
            at += n * f.size;
            ++lists;
            break;
        }
        }
    }
    // Bytes behind the last list are accepted and included in both byte lengths. Tail measures
    // from the first list, leaving out the words, records and counts in front of it.
    switch (row.length) {
    case Length::Data: d.length = Length32(m.size - kAnswerHead); break;
    case Length::Tail: d.length = Length32(m.size - (listsFrom ? listsFrom : at)); break;
    case Length::Count: d.length = d.count[0]; break;
    }
    return d;
}

// Declared with the forms above.
Resp Decode(const StepRow& row, const Arrival& a, DecodedAnswer& d)
{
    // Runs after Call has found a callback, and fills the answer as well as building the response,
    // because some forms need both.
    const CurrentObject& cur = a.cur;
    // An opening is answered from the echoed open data alone, so the message size plays no part.
    // Its status is the open status, and edit is set for mode 1 only.
    if (row.shape == S::Opened) {
        d.word[0] = cur.openEcho.extra;
        d.edit = cur.openEcho.mode == 1;
        return {cur.openEcho.configGuid, cur.objectGuid, cur.openStatus, cur.openEcho.mode, 0, cur.openEcho.objId};
    }
    const Message m{a.r, a.size};
    switch (row.shape) {
    case S::Ack: d = DecodeAck(row, m, cur); break;
    case S::Fixed: d = DecodeFixed(row, m); break;
    case S::Records: d = DecodeRecords(row, m); break;
    default: d = DecodeLists(row, m, cur); break;
    }
    // A row may report another step than the current one: the server's property arrives in step 2
    // and is reported as step 3.
    const uint32_t step = row.respStep == kCurrentStep ? cur.currentStep : static_cast<uint32_t>(row.respStep);
    // Must come after the switch, because each decoder's result replaces the whole of d.
    d.selector = cur.lastAddress.value;
    return a.client.PartResponse(d.status, step, d.length);
}

bool RunStep(CESClient& client, const ReplyReader& r, uint64_t size, bool record)
{
    // A copy, so the row, the decoders and the next step below all see the state from before the
    // callback, whatever the callback does to the client.
    const CurrentObject cur = client.Current();
    const uint32_t type = cur.openEcho.objType;
    const StepRow* row = FindStepRow(type, record, cur.currentStep);
    // False, here or from the invoke below, means the answer was not taken, and the step is left
    // unchanged. A wrong size is not such a case: the callback has been told, and the step moves
    // on.
    if (!row)
        return false;
    // An Accept row takes the answer without a callback.
    if (row->invoke && !row->invoke(*row, Arrival{client, r, size, cur}))
        return false;
    // Three ways to go on: keep the next step already planned, stay on the current one, or go to
    // the step the row names.
    const uint32_t next = row->next == kKeepStep   ? cur.nextStep
                          : row->next == kSameStep ? cur.currentStep
                                                   : static_cast<uint32_t>(row->next);
    // Set after the callback has returned, with the same value for both arguments.
    client.SetStep(next, next);
    return true;
}

}  // namespace

// The smallest message the row's decoder can accept, following the same offsets as the decoders. A
// change to the start or minimum rule in DecodeRecords has to be repeated here.
uint64_t MinimumMessage(const StepRow& row)
{
    switch (row.shape) {
    case S::Fixed: return kAnswerHead + row.size;
    case S::Records: {
        const uint64_t from = row.from ? row.from : kAnswerHead;
        return row.min > from ? row.min : from;
    }
    case S::Lists: {
        // Lists and ByMode add nothing, since a list may be empty and view mode skips nothing. For
        // kRemoteSystems with a head of 72 this gives 72 + 3 * 4 = 84, an answer with two empty
        // lists. The row must have a layout, as it is read without a null check.
        uint64_t n = kAnswerHead;
        for (const LayoutField& f : row.layout->fields)
            n += f.field == F::Word || f.field == F::Count ? 4 : f.field == F::Record ? f.size : 0;
        return n;
    }
    // Openings, acknowledgements and accepted answers need no more than the head.
    default: return kAnswerHead;
    }
}

// Returns true when the answer was taken and the step set, including a wrong size that was
// reported to the callback and an optional row without a callback.
bool RunOpenStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, false);
}

// Same as RunOpenStep but looks only at rows of the record phase, so a step number present in both
// phases finds its acknowledgement here.
bool RunRecordStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, true);
}

}  // namespace editor
}  // namespace mirel
