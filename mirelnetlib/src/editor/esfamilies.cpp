#include "esfamilies.h"

#include <cstring>
#include <tuple>

#include "esclient.h"
#include "objecttypes.h"

namespace mirel {
namespace editor {

const char* const kShapeNames[static_cast<size_t>(Shape::Count)] = {
#define MIREL_X(name) #name,
    MIREL_EDITOR_ANSWER_SHAPES(MIREL_X)
#undef MIREL_X
};

namespace {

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
constexpr uint32_t kWrongSize = 1003;

using S = Shape;
using G = Group;
using F = Field;
constexpr bool kOpen = false, kRecord = true;

// The Lists layouts.
constexpr Layout kDirectoryLists = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, kDirectory}, {F::List, kPhone}}};
constexpr Layout kGroupLists = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, kGroupRec}, {F::List, kGroupItem}}};
constexpr Layout kGroupMembers = {
    {{F::FlagValue, 0}, {F::CountLast, 0}, {F::List, kGroupRec}, {F::PairedList, kGroupItem}}};
// The ids (four bytes each) and the name bytes after them.
constexpr Layout kAssigned = {{{F::CountValue, 0}, {F::CountLast, 0}, {F::List, 4}, {F::PairedList, 1}}};
// In edit mode the echoed phone record comes first.
constexpr Layout kChangedPhones = {
    {{F::ByMode, kPhone}, {F::Count, 0}, {F::Count, 0}, {F::List, kDirectory}, {F::List, kPhone}}};
constexpr Layout kRemoteSystems = {
    {{F::Word, 0}, {F::Count, 0}, {F::List, kRemoteSystem}, {F::Count, 0}, {F::List, kRemoteReference}}};
constexpr Layout kQsigFull = {
    {{F::Record, kDGProperty}, {F::Count, 0}, {F::List, kQsigAbonent}, {F::Count, 0}, {F::List, 1}}};
constexpr Layout kDGConfig = {{{F::Record, kDGProperty}, {F::Count, 0}, {F::List, 1}}};

// A layout reads at most two words, one record and two lists, each list
// after its count.
constexpr bool LayoutValid(const Layout& l)
{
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
            if (++lists > counts || f.size == 0)
                return false;
            break;
        }
    }
    return words <= 2 && records <= 1 && counts <= 2 && lists == counts;
}
static_assert(LayoutValid(kDirectoryLists) && LayoutValid(kGroupLists) && LayoutValid(kGroupMembers) &&
                  LayoutValid(kAssigned) && LayoutValid(kChangedPhones) && LayoutValid(kRemoteSystems) &&
                  LayoutValid(kQsigFull) && LayoutValid(kDGConfig),
              "layouts");

// The forms a callback is called in: each maps the decoded answer onto its
// signature's arguments, and calls through Fn, the exact type the callback
// was registered with.
template <typename Fn>
struct Signature;
template <typename... P>
struct Signature<bool (*)(P...)> {
    static constexpr size_t kParams = sizeof...(P);
    template <size_t I>
    using Param = typename std::tuple_element<I, std::tuple<P...>>::type;
};
template <typename Fn, size_t I>
using Param = typename Signature<Fn>::template Param<I>;
template <typename Fn, size_t I>
Param<Fn, I> Ptr(uint8_t* p)
{
    return reinterpret_cast<Param<Fn, I>>(p);
}
template <typename Fn, size_t I>
Param<Fn, I> Num(uint32_t v)
{
    return static_cast<Param<Fn, I>>(v);
}
template <typename Fn>
Fn Typed(AnyCallback f)
{
    return reinterpret_cast<Fn>(f);
}
using D = DecodedAnswer;
using Resp = _CurObjectResponse;

// (response, edit)
template <typename Fn>
void OpenedForm(AnyCallback f, Resp* r, const D& d, void* ud) { Typed<Fn>(f)(r, d.edit, ud); }
// (response, the open's extra word, edit)
template <typename Fn>
void OpenedExtraForm(AnyCallback f, Resp* r, const D& d, void* ud) { Typed<Fn>(f)(r, d.word[0], d.edit, ud); }
// (response)
template <typename Fn>
void AckForm(AnyCallback f, Resp* r, const D&, void* ud) { Typed<Fn>(f)(r, ud); }
// (response, record)
template <typename Fn>
void RecordForm(AnyCallback f, Resp* r, const D& d, void* ud) { Typed<Fn>(f)(r, Ptr<Fn, 1>(d.record), ud); }
// (response, record, second record)
template <typename Fn>
void PairForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.second), ud);
}
// (response, list, count)
template <typename Fn>
void ListForm(AnyCallback f, Resp* r, const D& d, void* ud) { Typed<Fn>(f)(r, Ptr<Fn, 1>(d.list[0]), d.count[0], ud); }
// (status, list, count)
template <typename Fn>
void StatusListForm(AnyCallback f, Resp*, const D& d, void* ud)
{
    Typed<Fn>(f)(Num<Fn, 0>(d.status), Ptr<Fn, 1>(d.list[0]), d.count[0], ud);
}
// (response, head record, list, count)
template <typename Fn>
void HeadListForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], ud);
}
// (response, word 0, word 1, list)
template <typename Fn>
void WordsRecordForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, d.word[0], d.word[1], Ptr<Fn, 3>(d.list[0]), ud);
}
// (response, word 0, the echoed value word, word 1, list)
template <typename Fn>
void LegalTypesForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, d.word[0], d.selector, d.word[1], Ptr<Fn, 4>(d.list[0]), ud);
}
// (response, word 0 (as the signature's integer), list)
template <typename Fn>
void WordBytesForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Num<Fn, 1>(d.word[0]), Ptr<Fn, 2>(d.list[0]), ud);
}
// (response, word 0, list, count)
template <typename Fn>
void WordListForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, d.word[0], Ptr<Fn, 2>(d.list[0]), d.count[0], ud);
}
// (response, list 0, count 0, list 1, count 1)
template <typename Fn>
void TwoListsForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.list[0]), d.count[0], Ptr<Fn, 3>(d.list[1]), d.count[1], ud);
}
// (response, list 0, list 1, count 1)
template <typename Fn>
void ListAndListForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.list[0]), Ptr<Fn, 2>(d.list[1]), d.count[1], ud);
}
// (response, count 0, list 0, count 1, list 1)
template <typename Fn>
void CountedPairForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, d.count[0], Ptr<Fn, 2>(d.list[0]), d.count[1], Ptr<Fn, 4>(d.list[1]), ud);
}
// (response, word 0, list 0, count 0, list 1, count 1)
template <typename Fn>
void WordTwoListsForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, d.word[0], Ptr<Fn, 2>(d.list[0]), d.count[0], Ptr<Fn, 4>(d.list[1]), d.count[1], ud);
}
// (response, record, list 0, count 0, list 1, count 1)
template <typename Fn>
void RecordTwoListsForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], Ptr<Fn, 4>(d.list[1]), d.count[1], ud);
}
// (response, record, list 0, count 0, a request id of 0)
template <typename Fn>
void RecordListForm(AnyCallback f, Resp* r, const D& d, void* ud)
{
    Typed<Fn>(f)(r, Ptr<Fn, 1>(d.record), Ptr<Fn, 2>(d.list[0]), d.count[0], 0, ud);
}

// Row builder: the defaults of StepRow, changed one column at a time.
struct B {
    StepRow r;
    constexpr B(uint32_t type, bool record, uint32_t step, Shape shape, Invoke invoke, Group group, uint8_t function)
        : r()
    {
        r.objType = type;
        r.record = record;
        r.step = step;
        r.shape = shape;
        r.invoke = invoke;
        r.group = group;
        r.function = function;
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
    constexpr B UserData(Group g) const { B b = *this; b.r.userData = g; return b; }
    constexpr B Via(Invoke i) const { B b = *this; b.r.invoke = i; return b; }
    constexpr B Exact() const { B b = *this; b.r.exact = true; return b; }
    constexpr B Result() const { B b = *this; b.r.result = true; return b; }
    constexpr operator StepRow() const { return r; }
};

constexpr B Opened(uint32_t type, bool record, uint32_t step, Group g, int32_t next)
{
    return B(type, record, step, S::Opened, &OpenedForm<ObjectOpenedCallback>, g, 0).Next(next).Optional();
}
constexpr B Accept(uint32_t type, bool record, uint32_t step, Group g, uint8_t fn)
{
    return B(type, record, step, S::Accept, nullptr, g, fn).Optional();
}
constexpr B Ack(uint32_t type, uint32_t step, Group g, uint8_t fn)
{
    return B(type, kRecord, step, S::Ack, &AckForm<ObjectAckCallback>, g, fn);
}
// The commit: exactly the echoed address, whose result word is the status.
constexpr B Commit(uint32_t type, uint32_t step, Group g, uint8_t fn) { return Ack(type, step, g, fn).Exact().Result(); }
// Fn takes one record, or two (with the split).
template <typename Fn>
constexpr Invoke FixedForm()
{
    if constexpr (Signature<Fn>::kParams == 4)
        return &PairForm<Fn>;
    else
        return &RecordForm<Fn>;
}
template <typename Fn>
constexpr B Fixed(uint32_t type, bool record, uint32_t step, Group g, uint8_t fn, uint32_t size)
{
    B b(type, record, step, S::Fixed, FixedForm<Fn>(), g, fn);
    b.r.size = size;
    return b;
}
constexpr B Records(uint32_t type, bool record, uint32_t step, Invoke invoke, Group g, uint8_t fn, uint32_t size)
{
    B b(type, record, step, S::Records, invoke, g, fn);
    b.r.size = size;
    b.r.from = kAnswerHead;
    return b;
}
constexpr B Lists(uint32_t type, bool record, uint32_t step, Invoke invoke, Group g, uint8_t fn, const Layout& layout)
{
    B b(type, record, step, S::Lists, invoke, g, fn);
    b.r.layout = &layout;
    return b;
}

}  // namespace

// clang-format off
const StepRow kStepRows[] = {
    // server
    Opened(OBJ_CONTROL, kOpen, 0, G::Server, kSameStep),
    Opened(OBJ_CONTROL, kOpen, 1, G::Server, kSameStep),
    Fixed<ServerPropertyCallback>(OBJ_CONTROL, kOpen, 2, G::Server, 1, sizeof(_CONTROL_PROPERTY_UTF8)).Resp(3),
    Opened(OBJ_CONTROL, kRecord, 0, G::Server, 12),
    Opened(OBJ_CONTROL, kRecord, 1, G::Server, 12),
    Ack(OBJ_CONTROL, 3, G::Server, 2),
    Ack(OBJ_CONTROL, 5, G::Server, 2),
    // the server's commit acknowledgement may carry more than the address
    Ack(OBJ_CONTROL, 6, G::Server, 2).Result(),
    // COC (the property answer with its texts is taken by the frame)
    Opened(OBJ_COC, kOpen, 0, G::COC, 1),
    Opened(OBJ_COC, kOpen, 1, G::COC, 1),
    Records(OBJ_COC, kOpen, 4, &LegalTypesForm<COCLegalTypesCallback>, G::COC, 2, 1).From(kTwoWordsAfterHead).Gated(Gate::Word1Counts).Next(12),
    Opened(OBJ_COC, kRecord, 0, G::COC, 12),
    Opened(OBJ_COC, kRecord, 1, G::COC, 12),
    Ack(OBJ_COC, 3, G::COC, 3),
    Commit(OBJ_COC, 7, G::COC, 3),
    // workstation: opening, the connection lists, the arrangements
    Opened(OBJ_WS, kOpen, 0, G::WS, 12),
    Opened(OBJ_WS, kOpen, 1, G::WS, 12),
    Accept(OBJ_WS, kOpen, 2, G::WS, 2).Next(3),
    Accept(OBJ_WS, kOpen, 3, G::WS, 3).Next(4),
    Accept(OBJ_WS, kOpen, 4, G::WS, 7).Next(5),
    Records(OBJ_WS, kOpen, 5, &ListForm<PhoneControllersCallback>, G::WS, 6, sizeof(_PHONECONTROLLER_CON_UTF8)).Len(Length::Count).Optional().Next(6),
    Accept(OBJ_WS, kOpen, 6, G::WS, 5).Next(7),
    Records(OBJ_WS, kOpen, 7, &ListForm<RadioConCallback>, G::RadioWS, 2, sizeof(_RADIOABONENT_CON_UTF8)).Len(Length::Count).Optional().Next(8),
    Accept(OBJ_WS, kOpen, 8, G::WS, 8).Next(8),
    Records(OBJ_WS, kOpen, 12, &ListForm<WSStateArrangeCallback>, G::WS, 1, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    Records(OBJ_WS, kOpen, 19, &ListForm<WSStateArrangeCallback>, G::RadioWS, 0, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    Records(OBJ_WS, kOpen, 20, &ListForm<WSStateArrangeCallback>, G::RadioWS, 1, sizeof(_WS_STATE_ARRANGE_UTF8)).Len(Length::Count).Optional().Resp(12).Next(2),
    // the phone lines' 28-byte record, then their arrangement
    Records(OBJ_WS, kOpen, 21, &HeadListForm<ArrangePhoneLinesCallback>, G::PhoneLinesWS, 0, sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8))
        .From(kAnswerHead + kPhoneLinesHead).Len(Length::Count).Optional().Next(2),
    Fixed<StatePhoneLinesCallback>(OBJ_WS, kOpen, 22, G::PhoneLinesWS, 1, sizeof(_WS_PROPERTY_PHONE_LINES)).Optional().Next(2),
    // workstation: the fixed parts
    Fixed<WSSoundCallback>(OBJ_WS, kOpen, 10, G::WS, 10, sizeof(_WS_SOUNDVOLUMESSTATE) + sizeof(_WS_SOUNDMESSAGESSTATE_UTF8))
        .Split(sizeof(_WS_SOUNDVOLUMESSTATE)).Resp(11),
    Fixed<WSDefExCallback>(OBJ_WS, kOpen, 11, G::WS, 9, sizeof(_WS_DEFEX_UTF8)),
    Fixed<ConPagePaneCallback>(OBJ_WS, kOpen, 14, G::PanesWS, 0, sizeof(CS_CONPAGEPANESTATE_UTF8)),
    Fixed<ConButtonPaneCallback>(OBJ_WS, kOpen, 15, G::PanesWS, 1, sizeof(CONBUTTONPANESTATE)),
    Fixed<PhonePagePaneCallback>(OBJ_WS, kOpen, 16, G::PanesWS, 2, sizeof(CS_PHONEPAGEPANESTATE_UTF8)),
    Fixed<RadioListenPaneCallback>(OBJ_WS, kOpen, 17, G::RadioWS, 3, sizeof(RADIOLISTENPANESTATE)),
    Fixed<RadioTXPaneCallback>(OBJ_WS, kOpen, 18, G::RadioWS, 4, sizeof(RADIOTXPANESTATE)),
    Fixed<NewDefExCallback>(OBJ_WS, kOpen, 29, G::NewDefExWS, 0, sizeof(_WS_NDEFEX_UTF8)),
    Records(OBJ_WS, kOpen, 26, &StatusListForm<ListSubWSCallback>, G::ListSubWS, 0, sizeof(_WS_SUBWS_ITEM_UTF8)),
    // two words, then at least one sound message
    Records(OBJ_WS, kOpen, 27, &WordsRecordForm<SoundMessagesCallback>, G::SoundMessagesWS, 0, kSoundMessage)
        .From(kTwoWordsAfterHead).Min(kTwoWordsAfterHead + kSoundMessage),
    Records(OBJ_WS, kOpen, 28, &WordsRecordForm<SoundMessagesCallback>, G::SoundMessagesWS, 0, kSoundMessage)
        .From(kTwoWordsAfterHead).Min(kTwoWordsAfterHead + kSoundMessage),
    // workstation: acknowledgements
    Opened(OBJ_WS, kRecord, 0, G::WS, 12),
    Opened(OBJ_WS, kRecord, 1, G::WS, 12),
    Accept(OBJ_WS, kRecord, 2, G::WS, 11),
    Accept(OBJ_WS, kRecord, 3, G::WS, 11),
    Accept(OBJ_WS, kRecord, 4, G::WS, 11),
    Accept(OBJ_WS, kRecord, 6, G::WS, 11),
    Accept(OBJ_WS, kRecord, 7, G::WS, 11),
    Ack(OBJ_WS, 5, G::WS, 11),
    Ack(OBJ_WS, 10, G::WS, 11),
    Ack(OBJ_WS, 11, G::WS, 11),
    Ack(OBJ_WS, 12, G::WS, 11).Optional(),
    Ack(OBJ_WS, 14, G::WS, 11),
    Ack(OBJ_WS, 15, G::WS, 11),
    Ack(OBJ_WS, 16, G::WS, 11),
    Ack(OBJ_WS, 17, G::WS, 11),
    Ack(OBJ_WS, 18, G::WS, 11),
    Ack(OBJ_WS, 19, G::WS, 11),
    Ack(OBJ_WS, 20, G::WS, 11),
    Ack(OBJ_WS, 21, G::WS, 11),
    Ack(OBJ_WS, 22, G::WS, 11),
    Ack(OBJ_WS, 27, G::WS, 11),
    Ack(OBJ_WS, 28, G::WS, 11),
    Ack(OBJ_WS, 29, G::WS, 11),
    Commit(OBJ_WS, 25, G::WS, 11),
    // controller: a save's acknowledgement carries the saved data back
    Opened(OBJ_CONTROLLER, kOpen, 0, G::Ctrl, kSameStep),
    Opened(OBJ_CONTROLLER, kOpen, 1, G::Ctrl, kSameStep),
    Fixed<CtrlPropertyCallback>(OBJ_CONTROLLER, kOpen, 2, G::Ctrl, 1, sizeof(_CTRL_PROPERTY_UTF8)),
    Fixed<CtrlTuneCallback>(OBJ_CONTROLLER, kOpen, 4, G::Ctrl, 2, sizeof(_CTRL_TUNE_UTF8)),
    Records(OBJ_CONTROLLER, kOpen, 6, &WordBytesForm<CtrlValueDataCallback>, G::Ctrl, 3, 1).From(kWordAfterHead).Len(Length::Tail),
    Records(OBJ_CONTROLLER, kOpen, 9, &ListForm<CtrlRadioGroupsCallback>, G::CtrlRadioGroup, 0, sizeof(_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8))
        .From(kWordAfterHead).Len(Length::Tail),
    Fixed<CtrlTelephonyCallback>(OBJ_CONTROLLER, kOpen, 13, G::Ctrl, 5, sizeof(_CTRL_MFC_R2_UTF8)),
    Records(OBJ_CONTROLLER, kOpen, 15, &WordBytesForm<CtrlValueDataCallback>, G::Ctrl, 6, 1).From(kWordAfterHead).Len(Length::Tail),
    Records(OBJ_CONTROLLER, kOpen, 17, &ListForm<CtrlInternalAbonentsCallback>, G::Ctrl, 7, kInternalAbonent).From(kWordAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
    Lists(OBJ_CONTROLLER, kOpen, 18, &CountedPairForm<CtrlAssignedCallback>, G::Ctrl, 8, kAssigned),
    Fixed<CtrlEndPointCallback>(OBJ_CONTROLLER, kOpen, 23, G::CtrlEndPoint, 0, sizeof(_CTRL_ENDPOINT)),
    Fixed<CtrlRadioPropertiesCallback>(OBJ_CONTROLLER, kOpen, 25, G::CtrlRadioPropertyesEx, 0, sizeof(_CTRL_PROPERTYESEX_RADIO)),
    Opened(OBJ_CONTROLLER, kRecord, 0, G::Ctrl, 12),
    Opened(OBJ_CONTROLLER, kRecord, 1, G::Ctrl, 12),
    Fixed<CtrlPropertyCallback>(OBJ_CONTROLLER, kRecord, 3, G::Ctrl, 1, sizeof(_CTRL_PROPERTY_UTF8)),
    Fixed<CtrlTuneCallback>(OBJ_CONTROLLER, kRecord, 5, G::Ctrl, 2, sizeof(_CTRL_TUNE_UTF8)),
    // the radio-group change is one of the controller's functions but goes
    // with the radio group's user data
    Records(OBJ_CONTROLLER, kRecord, 10, &WordBytesForm<CtrlRadioGroupChangeCallback>, G::Ctrl, 4, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(G::CtrlRadioGroup),
    Records(OBJ_CONTROLLER, kRecord, 11, &WordBytesForm<CtrlRadioGroupChangeCallback>, G::Ctrl, 4, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(G::CtrlRadioGroup),
    Records(OBJ_CONTROLLER, kRecord, 12, &WordBytesForm<CtrlRadioGroupChangeCallback>, G::Ctrl, 4, 1).From(kWordAfterHead).Gated(Gate::Word0NotNegative)
        .UserData(G::CtrlRadioGroup),
    Fixed<CtrlTelephonyCallback>(OBJ_CONTROLLER, kRecord, 14, G::Ctrl, 5, sizeof(_CTRL_MFC_R2_UTF8)),
    Records(OBJ_CONTROLLER, kRecord, 16, &WordBytesForm<CtrlValueDataCallback>, G::Ctrl, 6, 1).From(kWordAfterHead).Len(Length::Tail),
    Lists(OBJ_CONTROLLER, kRecord, 19, &CountedPairForm<CtrlAssignedCallback>, G::Ctrl, 8, kAssigned),
    Accept(OBJ_CONTROLLER, kRecord, 21, G::Ctrl, 9),
    Commit(OBJ_CONTROLLER, 22, G::Ctrl, 9),
    Fixed<CtrlEndPointCallback>(OBJ_CONTROLLER, kRecord, 24, G::CtrlEndPoint, 0, sizeof(_CTRL_ENDPOINT)),
    Fixed<CtrlRadioPropertiesCallback>(OBJ_CONTROLLER, kRecord, 26, G::CtrlRadioPropertyesEx, 0, sizeof(_CTRL_PROPERTYESEX_RADIO)),
    // directory folder, phone library, group folder, group: the list counts
    // travel in the echoed address (value word first list, last word second)
    Opened(OBJ_DIRECTORY_FOLDER, kOpen, 0, G::FDirectory, kSameStep),
    Opened(OBJ_DIRECTORY_FOLDER, kOpen, 1, G::FDirectory, kSameStep),
    Lists(OBJ_DIRECTORY_FOLDER, kOpen, 2, &TwoListsForm<DirectoryListCallback>, G::FDirectory, 1, kDirectoryLists).Len(Length::Tail),
    Opened(OBJ_DIRECTORY, kOpen, 0, G::PhoneLib, kSameStep),
    Opened(OBJ_DIRECTORY, kOpen, 1, G::PhoneLib, kSameStep),
    Lists(OBJ_DIRECTORY, kOpen, 4, &ListAndListForm<PhoneLibDirectoryCallback>, G::PhoneLib, 1, kDirectoryLists).Len(Length::Tail),
    // a u32 count of stations whose bytes run to the end
    Records(OBJ_DIRECTORY, kOpen, 5, &WordListForm<PhoneLibStationsCallback>, G::PhoneLib, 2, 1).From(kWordAfterHead).Gated(Gate::Word0NotZero)
        .Len(Length::Tail),
    Ack(OBJ_DIRECTORY, 2, G::PhoneLib, 3),
    Ack(OBJ_DIRECTORY, 3, G::PhoneLib, 3),
    Ack(OBJ_DIRECTORY, 4, G::PhoneLib, 3),
    Ack(OBJ_DIRECTORY, 5, G::PhoneLib, 3).Resp(4),
    Lists(OBJ_DIRECTORY, kRecord, 6, &ListAndListForm<PhoneLibDirectoryCallback>, G::PhoneLib, 1, kChangedPhones).Len(Length::Tail),
    Lists(OBJ_DIRECTORY, kRecord, 7, &ListAndListForm<PhoneLibDirectoryCallback>, G::PhoneLib, 1, kChangedPhones).Len(Length::Tail),
    Lists(OBJ_DIRECTORY, kRecord, 8, &ListAndListForm<PhoneLibDirectoryCallback>, G::PhoneLib, 1, kChangedPhones).Len(Length::Tail),
    Lists(OBJ_DIRECTORY, kRecord, 9, &ListAndListForm<PhoneLibDirectoryCallback>, G::PhoneLib, 1, kChangedPhones).Len(Length::Tail),
    Commit(OBJ_DIRECTORY, 12, G::PhoneLib, 3),
    Opened(OBJ_GROUP_FOLDER, kOpen, 0, G::FGroup, kSameStep),
    Opened(OBJ_GROUP_FOLDER, kOpen, 1, G::FGroup, kSameStep),
    Lists(OBJ_GROUP_FOLDER, kOpen, 2, &TwoListsForm<GroupListCallback>, G::FGroup, 1, kGroupLists).Len(Length::Tail),
    Ack(OBJ_GROUP_FOLDER, 2, G::FGroup, 2),
    Commit(OBJ_GROUP_FOLDER, 6, G::FGroup, 2),
    Opened(OBJ_GROUP, kOpen, 0, G::GroupAbonent, kSameStep),
    Opened(OBJ_GROUP, kOpen, 1, G::GroupAbonent, kSameStep),
    Lists(OBJ_GROUP, kOpen, 2, &ListAndListForm<GroupPropertyCallback>, G::GroupAbonent, 1, kGroupMembers).Len(Length::Tail),
    Lists(OBJ_GROUP, kOpen, 3, &ListAndListForm<GroupPropertyCallback>, G::GroupAbonent, 1, kGroupMembers).Len(Length::Tail),
    Accept(OBJ_GROUP, kOpen, 4, G::GroupAbonent, 2),
    Accept(OBJ_GROUP, kOpen, 5, G::GroupAbonent, 3),
    Accept(OBJ_GROUP, kOpen, 6, G::GroupAbonent, 4),
    Ack(OBJ_GROUP, 2, G::GroupAbonent, 5),
    Ack(OBJ_GROUP, 3, G::GroupAbonent, 5),
    Commit(OBJ_GROUP, 9, G::GroupAbonent, 5),
    // digital gateway: the parts of its protocols, acknowledged by the group of the step's protocol
    Opened(OBJ_DIGITAL_GATEWAY, kOpen, 0, G::DG, kSameStep).Via(&OpenedExtraForm<DGOpenedCallback>),
    Opened(OBJ_DIGITAL_GATEWAY, kOpen, 1, G::DG, kSameStep).Via(&OpenedExtraForm<DGOpenedCallback>),
    Fixed<DGPropertyCallback>(OBJ_DIGITAL_GATEWAY, kOpen, 2, G::TCPDG, 0, kDGProperty),
    Lists(OBJ_DIGITAL_GATEWAY, kOpen, 3, &WordTwoListsForm<TCPRemoteSystemsCallback>, G::TCPDG, 1, kRemoteSystems),
    Records(OBJ_DIGITAL_GATEWAY, kOpen, 7, &ListForm<TCPLocalInterfacesCallback>, G::TCPDG, 2, kLocalAddress).From(kWordAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
    Fixed<DGPropertyCallback>(OBJ_DIGITAL_GATEWAY, kOpen, 8, G::QSIGDG, 0, kDGProperty),
    Records(OBJ_DIGITAL_GATEWAY, kOpen, 9, &ListForm<QSIGAbonentsCallback>, G::QSIGDG, 2, kQsigAbonent).From(kWordAfterHead).CountAt(kAnswerHead),
    Records(OBJ_DIGITAL_GATEWAY, kOpen, 10, &ListForm<DGBytesCallback>, G::QSIGDG, 1, 1),
    Lists(OBJ_DIGITAL_GATEWAY, kOpen, 11, &RecordTwoListsForm<QSIGFullConfigCallback>, G::QSIGDG, 3, kQsigFull),
    Fixed<DGPropertyCallback>(OBJ_DIGITAL_GATEWAY, kOpen, 15, G::SIPDG, 0, kDGProperty),
    Fixed<DGPropertyCallback>(OBJ_DIGITAL_GATEWAY, kOpen, 16, G::IAX2DG, 0, kDGProperty),
    Lists(OBJ_DIGITAL_GATEWAY, kOpen, 17, &RecordListForm<DGConfigCallback>, G::DG, 1, kDGConfig),
    Lists(OBJ_DIGITAL_GATEWAY, kOpen, 19, &RecordListForm<DGConfigCallback>, G::DG, 2, kDGConfig),
    Ack(OBJ_DIGITAL_GATEWAY, 2, G::TCPDG, 3),
    Ack(OBJ_DIGITAL_GATEWAY, 8, G::QSIGDG, 4),
    Ack(OBJ_DIGITAL_GATEWAY, 10, G::QSIGDG, 4),
    Ack(OBJ_DIGITAL_GATEWAY, 15, G::SIPDG, 1),
    Ack(OBJ_DIGITAL_GATEWAY, 16, G::IAX2DG, 1),
    Commit(OBJ_DIGITAL_GATEWAY, 14, G::DG, 3),
    Ack(OBJ_DIGITAL_GATEWAY, 18, G::DG, 3),
    Ack(OBJ_DIGITAL_GATEWAY, 20, G::DG, 3),
    // the gateway folder: the count, a spare word, the systems from offset 80
    Opened(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 0, G::FDG, kSameStep),
    Opened(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 1, G::FDG, kSameStep),
    Records(OBJ_DIGITAL_GATEWAY_FOLDER, kOpen, 2, &ListForm<RemoteSystemsCallback>, G::FDG, 1, kRemoteSystem).From(kTwoWordsAfterHead).CountAt(kAnswerHead)
        .Len(Length::Tail),
};
// clang-format on
const size_t kStepRowCount = sizeof kStepRows / sizeof kStepRows[0];

const StepRow* FindStepRow(uint32_t objType, bool record, uint32_t step)
{
    for (const StepRow& r : kStepRows)
        if (r.objType == objType && r.record == record && r.step == step)
            return &r;
    return nullptr;
}

namespace {

uint32_t Length32(uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

// The message as it arrived, read by message offsets (the header first);
// every read is bounded by the bytes that arrived.
struct Message {
    const ReplyReader& r;
    uint64_t size;
    bool Has(uint64_t at, uint64_t n) const { return at >= 24 && at <= size && n <= size - at && r.Has(at - 24, n); }
    uint32_t U32(uint64_t at) const { return Has(at, 4) ? r.U32(at - 24) : 0; }
    uint8_t* At(uint64_t at) const { return r.At<uint8_t>(at - 24); }
};

DecodedAnswer WrongSize()
{
    DecodedAnswer d;
    d.status = kWrongSize;
    return d;
}

DecodedAnswer DecodeAck(const StepRow& row, const Message& m, const CurrentObject& cur)
{
    DecodedAnswer d;
    const bool fits = row.exact ? m.size == kAnswerHead : m.size >= kAnswerHead;
    d.status = !fits ? kWrongSize : row.result ? cur.lastAddress.result : 0;
    d.length = Length32(m.size);
    return d;
}

DecodedAnswer DecodeFixed(const StepRow& row, const Message& m)
{
    if (m.size != kAnswerHead + row.size || !m.Has(kAnswerHead, row.size))
        return WrongSize();
    DecodedAnswer d;
    d.record = m.At(kAnswerHead);
    d.second = row.split ? d.record + row.split : nullptr;
    d.length = Length32(m.size - kAnswerHead);
    return d;
}

DecodedAnswer DecodeRecords(const StepRow& row, const Message& m)
{
    const uint64_t from = row.from ? row.from : kAnswerHead;
    const uint64_t min = row.min > from ? row.min : from;
    if (m.size < min || !m.Has(kAnswerHead, from - kAnswerHead))
        return WrongSize();
    DecodedAnswer d;
    for (uint64_t i = 0; i < 2 && kAnswerHead + 4 * (i + 1) <= from; ++i)
        d.word[i] = m.U32(kAnswerHead + 4 * i);
    d.record = from > kAnswerHead ? m.At(kAnswerHead) : nullptr;
    const uint64_t present = (m.size - from) / row.size;
    uint64_t n = present;
    if (row.countAt) {
        // A count that claims more records than arrived is a wrong size.
        n = m.U32(row.countAt);
        if (n > present)
            return WrongSize();
    }
    bool open = true;
    switch (row.gate) {
    case Gate::Always: break;
    case Gate::Word0NotZero: open = d.word[0] != 0; break;
    case Gate::Word0NotNegative: open = static_cast<int32_t>(d.word[0]) >= 0; break;
    case Gate::Word1Counts:
        if (d.word[1] > m.size - from)
            return WrongSize();
        open = d.word[1] != 0;
        break;
    }
    if (!open)
        n = 0;
    d.count[0] = Length32(n);
    d.list[0] = n ? m.At(from) : nullptr;
    switch (row.length) {
    case Length::Data: d.length = Length32(m.size - kAnswerHead); break;
    case Length::Tail: d.length = Length32(m.size - from); break;
    case Length::Count: d.length = d.count[0]; break;
    }
    return d;
}

DecodedAnswer DecodeLists(const StepRow& row, const Message& m, const CurrentObject& cur)
{
    if (m.size < kAnswerHead || !row.layout)
        return WrongSize();
    DecodedAnswer d;
    uint64_t at = kAnswerHead, listsFrom = 0;
    uint64_t counts[2] = {0, 0};
    size_t words = 0, nCounts = 0, lists = 0;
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
        case F::CountValue: counts[nCounts++] = cur.lastAddress.value; break;
        case F::CountLast: counts[nCounts++] = cur.lastAddress.result; break;
        case F::FlagValue: counts[nCounts++] = cur.lastAddress.value != 0 ? 1 : 0; break;
        case F::ByMode: {
            // Only view (0) and edit (1) exist: another echoed mode says
            // nothing about where the data starts.
            const uint32_t mode = cur.openEcho.mode;
            if (mode > 1 || !m.Has(at, uint64_t{f.size} * mode))
                return WrongSize();
            at += uint64_t{f.size} * mode;
            break;
        }
        case F::List:
        case F::PairedList: {
            const uint64_t n = counts[lists];
            if (!listsFrom)
                listsFrom = at;
            if (!m.Has(at, n * f.size))   // a u32 count times a u32 size fits in 64 bits
                return WrongSize();
            d.count[lists] = static_cast<uint32_t>(n);
            const bool paired = f.field == F::PairedList && d.count[0] == 0;
            d.list[lists] = n && !paired ? m.At(at) : nullptr;
            at += n * f.size;
            ++lists;
            break;
        }
        }
    }
    switch (row.length) {
    case Length::Data: d.length = Length32(m.size - kAnswerHead); break;
    case Length::Tail: d.length = Length32(m.size - (listsFrom ? listsFrom : at)); break;
    case Length::Count: d.length = d.count[0]; break;
    }
    return d;
}

bool Run(CESClient& client, const ReplyReader& r, uint64_t size, const StepRow& row, const CurrentObject& cur)
{
    const CallbackGroup g = client.Callbacks(row.group);
    switch (row.shape) {
    case S::Opened: {
        if (!g.userData || !g.functions[row.function])
            return row.optional;
        _CurObjectResponse resp{cur.openEcho.configGuid, cur.objectGuid, cur.openStatus, cur.openEcho.mode, 0,
                                cur.openEcho.objId};
        DecodedAnswer d;
        d.word[0] = cur.openEcho.extra;
        d.edit = cur.openEcho.mode == 1;
        row.invoke(g.functions[row.function], &resp, d, g.userData);
        return true;
    }
    case S::Accept:
        return true;
    default:
        break;
    }
    void* const ud = row.userData == kOwnGroup ? g.userData : client.Callbacks(row.userData).userData;
    const AnyCallback f = g.functions[row.function];
    if (!f || !ud)
        return row.optional;
    const Message m{r, size};
    DecodedAnswer d;
    switch (row.shape) {
    case S::Ack: d = DecodeAck(row, m, cur); break;
    case S::Fixed: d = DecodeFixed(row, m); break;
    case S::Records: d = DecodeRecords(row, m); break;
    case S::Lists: d = DecodeLists(row, m, cur); break;
    default: return false;
    }
    const uint32_t step = row.respStep == kCurrentStep ? cur.currentStep : static_cast<uint32_t>(row.respStep);
    d.selector = cur.lastAddress.value;
    _CurObjectResponse resp = client.PartResponse(d.status, step, d.length);
    row.invoke(f, &resp, d, ud);
    return true;
}

bool RunStep(CESClient& client, const ReplyReader& r, uint64_t size, bool record)
{
    const CurrentObject cur = client.Current();
    const uint32_t type = cur.openEcho.objType;
    const StepRow* row = FindStepRow(type, record, cur.currentStep);
    if (!row || !Run(client, r, size, *row, cur))
        return false;
    const uint32_t next = row->next == kKeepStep   ? cur.nextStep
                          : row->next == kSameStep ? cur.currentStep
                                                   : static_cast<uint32_t>(row->next);
    client.SetStep(next, next);
    return true;
}

}  // namespace

uint64_t MinimumMessage(const StepRow& row)
{
    switch (row.shape) {
    case S::Fixed: return kAnswerHead + row.size;
    case S::Records: {
        const uint64_t from = row.from ? row.from : kAnswerHead;
        return row.min > from ? row.min : from;
    }
    case S::Lists: {
        uint64_t n = kAnswerHead;
        for (const LayoutField& f : row.layout->fields)
            n += f.field == F::Word || f.field == F::Count ? 4 : f.field == F::Record ? f.size : 0;
        return n;
    }
    default: return kAnswerHead;
    }
}

bool RunOpenStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, false);
}

bool RunRecordStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, true);
}

}  // namespace editor
}  // namespace mirel
