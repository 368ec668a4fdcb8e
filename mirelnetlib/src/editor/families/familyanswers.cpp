/*
 * Decides from one table what an object's answer means and where its data lies. The object type,
 * handler and step select a row; the row's shape selects a decoder, which checks the sizes and
 * fills a DecodedAnswer with counts, a status, the step to report, the step to go on with and
 * pointers into the message. List data is not copied, so the result is usable only while the
 * message buffer lives. A separate function tells how many text bytes follow a COC property
 * message, using the same count check as the decoder.
 */
#include "familyanswers.h"

#include <cstring>

#include "mirelframing.h"

namespace mirel {
namespace families {

// MIREL_X turns each entry of the shape list into its own name as text. Since the array is sized
// by Shape::Count, surplus entries do not compile, while missing ones would leave null pointers at
// the end.
const char* const kShapeNames[static_cast<size_t>(Shape::Count)] = {
#define MIREL_X(s) #s,
    MIREL_ANSWER_SHAPES(MIREL_X)
#undef MIREL_X
};

namespace {

// Row builder: one row per line below, the defaults of AnswerRow otherwise.
struct B {
    AnswerRow r;
    B(uint32_t type, Handler h, uint32_t step, Shape s, Slot slot = Slot::None)
    {
        r.objType = type;
        r.handler = h;
        r.step = step;
        r.shape = s;
        r.slot = slot;
    }
    // Each modifier changes a copy and returns it, so calls can be chained and the last setting of
    // a field wins. Order matters only where two write the same field, as Value() and Head() do
    // with head.
    B Next(uint32_t n) const { B b = *this; b.r.next = n; return b; }
    B Resp(uint32_t s) const { B b = *this; b.r.respStep = s; return b; }
    B Optional() const { B b = *this; b.r.optional = true; return b; }
    B Min(uint32_t m) const { B b = *this; b.r.min = m; return b; }
    B Len(Length l) const { B b = *this; b.r.length = l; return b; }
    // Sets the width and the meaning together. In the array and counted shapes, a head without
    // headIsValue is handed out as a record pointer instead of a number.
    B Value() const { B b = *this; b.r.head = 4; b.r.headIsValue = true; return b; }
    B Head(uint32_t bytes) const { B b = *this; b.r.head = bytes; return b; }
    B Rec(uint32_t a, uint32_t b2 = 0) const { B b = *this; b.r.rec = a; b.r.rec2 = b2; return b; }
    B Gap(uint32_t g) const { B b = *this; b.r.gap = g; return b; }
    B Exact() const { B b = *this; b.r.exact = true; return b; }
    B Inline() const { B b = *this; b.r.countsInline = true; return b; }
    B Flag() const { B b = *this; b.r.firstIsFlag = true; return b; }
    B Paired() const { B b = *this; b.r.secondNeedsFirst = true; return b; }
    B ByMode() const { B b = *this; b.r.byMode = true; return b; }
    B Signed() const { B b = *this; b.r.signedValue = true; return b; }
    // The implicit conversion lets a chain of B calls stand directly as an element of the
    // AnswerRow table.
    operator AnswerRow() const { return r; }
};

constexpr Handler O = Handler::Open;
constexpr Handler R = Handler::Record;
constexpr uint32_t kWS = 121, kCOC = 112, kServer = 115, kCtrl = 120, kDG = 104, kFDG = 103, kFDir = 99,
                   kPhoneLib = 118, kFGroup = 108, kGroup = 122;

// No decoder below reads optional; it reaches the caller through the row pointer in the result.
B Opened(uint32_t t, Handler h, uint32_t step, Slot s) { return B(t, h, step, Shape::Opened, s).Optional(); }
// An exact record (and, for the sound part, its second half).
B Fixed(uint32_t t, Handler h, uint32_t step, Slot s, uint32_t rec, uint32_t rec2 = 0)
{
    // Exact() turns the size check into equality, so the message must end right after rec and
    // rec2. Rows built from B with Shape::Fixed directly, such as workstation steps 27 and 28,
    // accept a longer message.
    return B(t, h, step, Shape::Fixed, s).Rec(rec, rec2).Exact();
}
B Ack(uint32_t t, Handler h, uint32_t step, Slot s) { return B(t, h, step, Shape::Ack, s).Len(Length::MessageSize); }
// The exact flag is what separates a commit from an ordinary acknowledgement: it makes DecodeAck
// check the size and take the status from the message.
B Commit(uint32_t t, uint32_t step, Slot s) { return Ack(t, R, step, s).Exact(); }
B Accept(uint32_t t, Handler h, uint32_t step) { return B(t, h, step, Shape::Accept); }
B File(uint32_t t, Handler h, uint32_t step, Slot s) { return B(t, h, step, Shape::File, s).Optional(); }
// rec must be above 0, because the record count is found by dividing by it.
B Array(uint32_t t, uint32_t step, Slot s, uint32_t rec) { return B(t, O, step, Shape::Array, s).Rec(rec); }
B Counted(uint32_t t, Handler h, uint32_t step, Slot s) { return B(t, h, step, Shape::Counted, s); }
B Lists(uint32_t t, Handler h, uint32_t step, Slot s, uint32_t rec, uint32_t rec2)
{
    // kUnsized belongs in second place only, since such a list takes the rest of the message.
    return B(t, h, step, Shape::TwoLists, s).Rec(rec, rec2);
}
B Tail(uint32_t t, Handler h, uint32_t step, Slot s) { return B(t, h, step, Shape::ValueTail, s); }

}  // namespace

// The search runs from the top, so a second row with the same type, handler and step would not be
// reached. Next(2) goes to step 2 whatever step was answered, while kPlusOne adds one: workstation
// step 5 leads to 6. Resp() changes the reported step alone, so workstation step 19 is reported as
// 12 and still goes on to 2.
const AnswerRow kAnswerRows[] = {
    // --- workstation: the open handler walks the chain 12, 2, 3, ... 8
    Opened(kWS, O, 0, Slot::WSOpened).Next(12),
    Opened(kWS, O, 1, Slot::WSOpened).Next(12),
    Accept(kWS, O, 2).Next(kPlusOne),
    Accept(kWS, O, 3).Next(kPlusOne),
    Accept(kWS, O, 4).Next(kPlusOne),
    Array(kWS, 5, Slot::WSPhoneControllers, 672).Optional().Len(Length::Count).Next(kPlusOne),
    Accept(kWS, O, 6).Next(kPlusOne),
    Array(kWS, 7, Slot::WSRadioCon, 488).Optional().Len(Length::Count).Next(kPlusOne),
    Accept(kWS, O, 8),
    Fixed(kWS, O, 10, Slot::WSSound, 1384, 18544).Resp(11),
    Fixed(kWS, O, 11, Slot::WSDefEx, 700),
    Array(kWS, 12, Slot::WSStateArrange, 1080).Optional().Len(Length::Count).Next(2),
    Fixed(kWS, O, 14, Slot::WSConPage, 2328),
    Fixed(kWS, O, 15, Slot::WSConButton, 64),
    Fixed(kWS, O, 16, Slot::WSPhonePage, 3232),
    Fixed(kWS, O, 17, Slot::WSRadioListenPane, 64),
    Fixed(kWS, O, 18, Slot::WSRadioTXPane, 72),
    Array(kWS, 19, Slot::WSStateArrangeRadioTX, 1080).Optional().Len(Length::Count).Resp(12).Next(2),
    Array(kWS, 20, Slot::WSStateArrangeRadioListen, 1080).Optional().Len(Length::Count).Resp(12).Next(2),
    Array(kWS, 21, Slot::WSArrangePhoneLines, 1084).Head(28).Optional().Next(2),
    Fixed(kWS, O, 22, Slot::WSStatePhoneLines, 28).Optional().Next(2),
    File(kWS, O, 23, Slot::WSFile),
    File(kWS, O, 24, Slot::WSFile),
    Array(kWS, 26, Slot::WSListSub, 248),
    B(kWS, O, 27, Shape::Fixed, Slot::WSSoundMessages).Head(8).Rec(520),
    B(kWS, O, 28, Shape::Fixed, Slot::WSSoundMessages).Head(8).Rec(520),
    Fixed(kWS, O, 29, Slot::WSNewDefEx, 7064),
    Opened(kWS, R, 0, Slot::WSOpened).Next(12),
    Opened(kWS, R, 1, Slot::WSOpened).Next(12),
    Accept(kWS, R, 2), Accept(kWS, R, 3), Accept(kWS, R, 4), Accept(kWS, R, 6), Accept(kWS, R, 7),
    Ack(kWS, R, 5, Slot::WSAcknowledged),
    Ack(kWS, R, 10, Slot::WSAcknowledged), Ack(kWS, R, 11, Slot::WSAcknowledged),
    Ack(kWS, R, 12, Slot::WSAcknowledged).Optional(),
    Ack(kWS, R, 14, Slot::WSAcknowledged), Ack(kWS, R, 15, Slot::WSAcknowledged),
    Ack(kWS, R, 16, Slot::WSAcknowledged), Ack(kWS, R, 17, Slot::WSAcknowledged),
    Ack(kWS, R, 18, Slot::WSAcknowledged), Ack(kWS, R, 19, Slot::WSAcknowledged),
    Ack(kWS, R, 20, Slot::WSAcknowledged), Ack(kWS, R, 21, Slot::WSAcknowledged),
    Ack(kWS, R, 22, Slot::WSAcknowledged), Ack(kWS, R, 27, Slot::WSAcknowledged),
    Ack(kWS, R, 28, Slot::WSAcknowledged), Ack(kWS, R, 29, Slot::WSAcknowledged),
    Commit(kWS, 25, Slot::WSAcknowledged),
    File(kWS, R, 23, Slot::WSFile),
    File(kWS, R, 24, Slot::WSFile),

    // --- COC
    Opened(kCOC, O, 0, Slot::COCOpened).Next(1),
    Opened(kCOC, O, 1, Slot::COCOpened).Next(1),
    B(kCOC, O, 2, Shape::CocProperty, Slot::COCProperty).Resp(3).Next(12),
    // first word, count, the type bytes; the selector is the echoed value word
    Counted(kCOC, O, 4, Slot::COCLegalTypes).Value().Rec(1).Min(80).Next(12),
    File(kCOC, O, 5, Slot::COCFile),
    Opened(kCOC, R, 0, Slot::COCOpened).Next(12),
    Opened(kCOC, R, 1, Slot::COCOpened).Next(12),
    Ack(kCOC, R, 3, Slot::COCAcknowledged),
    File(kCOC, R, 6, Slot::COCFile),
    Commit(kCOC, 7, Slot::COCAcknowledged),

    // --- server
    Opened(kServer, O, 0, Slot::ServerOpened),
    Opened(kServer, O, 1, Slot::ServerOpened),
    Fixed(kServer, O, 2, Slot::ServerProperty, 492).Resp(3),
    Opened(kServer, R, 0, Slot::ServerOpened).Next(12),
    Opened(kServer, R, 1, Slot::ServerOpened).Next(12),
    Ack(kServer, R, 3, Slot::ServerAcknowledged),
    Ack(kServer, R, 5, Slot::ServerAcknowledged),
    // the server's commit acknowledgement may carry more than the address
    Commit(kServer, 6, Slot::ServerAcknowledged).Min(72),

    // --- controller: a save's acknowledgement carries the saved data back
    Opened(kCtrl, O, 0, Slot::CtrlOpened).Next(1),
    Opened(kCtrl, O, 1, Slot::CtrlOpened).Next(1),
    Fixed(kCtrl, O, 2, Slot::CtrlProperty, 2632),
    Fixed(kCtrl, O, 4, Slot::CtrlTune, 7208),
    Tail(kCtrl, O, 6, Slot::CtrlLegalTypes).Value(),
    File(kCtrl, O, 7, Slot::CtrlFile),
    Array(kCtrl, 9, Slot::CtrlArrayRadioGroup, 252).Value(),
    Fixed(kCtrl, O, 13, Slot::CtrlTelephony, 28),
    Counted(kCtrl, O, 15, Slot::CtrlAbonentsNames).Rec(kUnsized).Len(Length::From76),
    Counted(kCtrl, O, 17, Slot::CtrlAllInternalAbonents).Rec(kUnsized).Len(Length::From76),
    Lists(kCtrl, O, 18, Slot::CtrlAssignedInAbonents, 4, 1).Paired(),
    Fixed(kCtrl, O, 23, Slot::CtrlEndPoint, 244),
    Fixed(kCtrl, O, 25, Slot::CtrlRadioPropertiesEx, 16),
    Opened(kCtrl, R, 0, Slot::CtrlOpened).Next(12),
    Opened(kCtrl, R, 1, Slot::CtrlOpened).Next(12),
    Fixed(kCtrl, R, 3, Slot::CtrlProperty, 2632),
    Fixed(kCtrl, R, 5, Slot::CtrlTune, 7208),
    File(kCtrl, R, 8, Slot::CtrlFile),
    Tail(kCtrl, R, 10, Slot::CtrlChangeRadioGroup).Value().Signed(),
    Tail(kCtrl, R, 11, Slot::CtrlChangeRadioGroup).Value().Signed(),
    Tail(kCtrl, R, 12, Slot::CtrlChangeRadioGroup).Value().Signed(),
    Fixed(kCtrl, R, 14, Slot::CtrlTelephony, 28),
    Counted(kCtrl, R, 16, Slot::CtrlAbonentsNames).Rec(kUnsized).Len(Length::From76),
    Lists(kCtrl, R, 19, Slot::CtrlAssignedInAbonents, 4, 1).Paired(),
    Accept(kCtrl, R, 21),
    Commit(kCtrl, 22, Slot::CtrlAcknowledged),
    Fixed(kCtrl, R, 24, Slot::CtrlEndPoint, 244),
    Fixed(kCtrl, R, 26, Slot::CtrlRadioPropertiesEx, 16),

    // --- digital gateway: each kind answers its own parts
    Opened(kDG, O, 0, Slot::DGOpened),
    Opened(kDG, O, 1, Slot::DGOpened),
    Fixed(kDG, O, 2, Slot::TCPProperty, 500),
    Counted(kDG, O, 3, Slot::TCPRemoteSystems).Value().Rec(260, kUnsized).Min(84),
    Counted(kDG, O, 7, Slot::TCPLocalInterfaces).Rec(kUnsized).Min(76),
    Fixed(kDG, O, 8, Slot::QSIGProperty, 500),
    Counted(kDG, O, 9, Slot::QSIGAbonentNumbers).Rec(44).Min(76),
    Tail(kDG, O, 10, Slot::QSIGConfig),
    Counted(kDG, O, 11, Slot::QSIGFullConfig).Head(500).Rec(44, 1).Min(580),
    File(kDG, O, 12, Slot::DGFile),
    Fixed(kDG, O, 15, Slot::SIPProperty, 500),
    Fixed(kDG, O, 16, Slot::IAX2Property, 500),
    Counted(kDG, O, 17, Slot::DGConfig).Head(500).Rec(1).Min(576),
    Counted(kDG, O, 19, Slot::DGNumPlan).Head(500).Rec(1).Min(576),
    // acknowledgements go to the group of the kind whose part was saved
    Ack(kDG, R, 2, Slot::TCPAcknowledged),
    Ack(kDG, R, 8, Slot::QSIGAcknowledged),
    Ack(kDG, R, 10, Slot::QSIGAcknowledged),
    File(kDG, R, 13, Slot::DGFile),
    Commit(kDG, 14, Slot::DGAcknowledged),
    Ack(kDG, R, 15, Slot::SIPAcknowledged),
    Ack(kDG, R, 16, Slot::IAX2Acknowledged),
    Ack(kDG, R, 18, Slot::DGAcknowledged),
    Ack(kDG, R, 20, Slot::DGAcknowledged),

    // --- gateway folder: the count, a spare word, the systems
    Opened(kFDG, O, 0, Slot::FDGOpened),
    Opened(kFDG, O, 1, Slot::FDGOpened),
    Counted(kFDG, O, 2, Slot::FDGRemoteSystems).Rec(260).Gap(4).Min(76),

    // --- directory folder, phone library, group folder, group: list counts
    // travel in the echoed address (value word first list, last word second)
    Opened(kFDir, O, 0, Slot::FDirOpened),
    Opened(kFDir, O, 1, Slot::FDirOpened),
    Lists(kFDir, O, 2, Slot::FDirList, 488, kUnsized),
    Opened(kPhoneLib, O, 0, Slot::PhoneLibOpened),
    Opened(kPhoneLib, O, 1, Slot::PhoneLibOpened),
    Lists(kPhoneLib, O, 4, Slot::PhoneLibDirectory, 488, kUnsized),
    Counted(kPhoneLib, O, 5, Slot::PhoneLibStations).Rec(kUnsized).Min(76).Len(Length::From76),
    Ack(kPhoneLib, R, 2, Slot::PhoneLibAcknowledged),
    Ack(kPhoneLib, R, 3, Slot::PhoneLibAcknowledged),
    Ack(kPhoneLib, R, 4, Slot::PhoneLibAcknowledged),
    Ack(kPhoneLib, R, 5, Slot::PhoneLibAcknowledged).Resp(4),
    // in edit mode the echoed phone record comes first
    Lists(kPhoneLib, R, 6, Slot::PhoneLibDirectory, 488, kUnsized).Inline().ByMode(),
    Lists(kPhoneLib, R, 7, Slot::PhoneLibDirectory, 488, kUnsized).Inline().ByMode(),
    Lists(kPhoneLib, R, 8, Slot::PhoneLibDirectory, 488, kUnsized).Inline().ByMode(),
    Lists(kPhoneLib, R, 9, Slot::PhoneLibDirectory, 488, kUnsized).Inline().ByMode(),
    Commit(kPhoneLib, 12, Slot::PhoneLibAcknowledged),
    Opened(kFGroup, O, 0, Slot::FGroupOpened),
    Opened(kFGroup, O, 1, Slot::FGroupOpened),
    Lists(kFGroup, O, 2, Slot::FGroupList, 496, 660),
    Ack(kFGroup, R, 2, Slot::FGroupAcknowledged),
    Commit(kFGroup, 6, Slot::FGroupAcknowledged),
    Opened(kGroup, O, 0, Slot::GroupOpened),
    Opened(kGroup, O, 1, Slot::GroupOpened),
    Lists(kGroup, O, 2, Slot::GroupProperty, 496, 660).Flag().Paired(),
    Lists(kGroup, O, 3, Slot::GroupProperty, 496, 660).Flag().Paired(),
    Accept(kGroup, O, 4), Accept(kGroup, O, 5), Accept(kGroup, O, 6),
    Ack(kGroup, R, 2, Slot::GroupAcknowledged),
    Ack(kGroup, R, 3, Slot::GroupAcknowledged),
    Commit(kGroup, 9, Slot::GroupAcknowledged),
};
const size_t kAnswerRowCount = sizeof kAnswerRows / sizeof kAnswerRows[0];

const AnswerRow* FindAnswerRow(uint32_t objType, Handler handler, uint32_t step)
{
    for (const AnswerRow& r : kAnswerRows)
        if (r.objType == objType && r.handler == handler && r.step == step)
            return &r;
    // DecodeAnswer turns this null into a default result that carries just the step.
    return nullptr;
}

namespace {

// The message as it arrived; every read goes through Fits.
struct Msg {
    const uint8_t* p;
    uint64_t size;
    // Subtracting after off <= size is known avoids a sum that could wrap. With size 80, off 76
    // and n 8 the test is 8 <= 4, which fails.
    bool Fits(uint64_t off, uint64_t n) const { return off <= size && n <= size - off; }
    uint32_t U32(uint64_t off) const
    {
        uint32_t v = 0;
        // A read outside the message yields 0, so a caller that must tell a real 0 from a short
        // message has to test Fits first. memcpy is used because off need not be aligned.
        if (Fits(off, 4))
            std::memcpy(&v, p + off, 4);
        return v;
    }
    // Does no check of its own; the caller must already have established that the range lies
    // inside the message.
    const uint8_t* At(uint64_t off) const { return p + off; }
};

// The answer does not hold what its row says: status 1003, nothing to point at.
bool WrongSize(DecodedAnswer& out)
{
    // A decoder may have set counts or pointers before it finds the mismatch, so everything is
    // wiped and just the routing fields are put back. The kept verdict is still Deliver at this
    // point, so the receiver learns of the failure through the status.
    const DecodedAnswer keep = out;
    out = DecodedAnswer{};
    out.verdict = keep.verdict;
    out.row = keep.row;
    out.step = keep.step;
    out.next = keep.next;
    out.status = kStatusWrongSize;
    return false;
}

uint32_t LengthOf(const AnswerRow& r, const Msg& m, const DecodedAnswer& out)
{
    switch (r.length) {
    // The subtraction cannot wrap and the cast loses nothing, because DecodeRow has already
    // refused sizes below kDataOffset or above 32 bits.
    case Length::DataBytes: return static_cast<uint32_t>(m.size - kDataOffset);
    // Leaves out the count word as well. The rows using this are all counted ones, whose decoder
    // has required those four bytes.
    case Length::From76: return static_cast<uint32_t>(m.size - kDataOffset - 4);
    // A number of records, not bytes, which is why the length is computed after the decoder has
    // run.
    case Length::Count: return out.count[0];
    case Length::MessageSize: return static_cast<uint32_t>(m.size);
    }
    return 0;
}

bool DecodeFixed(const AnswerRow& r, const Msg& m, DecodedAnswer& out)
{
    // Workstation step 10 has rec 1384 and rec2 18544, so exactly 19928 bytes must follow the
    // address. Steps 27 and 28 have head 8 and rec 520 and need at least 528.
    const uint64_t need = kDataOffset + r.head + r.rec + r.rec2;
    if (r.exact ? m.size != need : m.size < need)
        return WrongSize(out);
    // A head is given out as at most two 32-bit values: 8 bytes fill both, and 0 skips the loop.
    for (uint32_t i = 0; i < r.head / 4 && i < 2; ++i)
        out.value[i] = m.U32(kDataOffset + 4 * i);
    out.record[0] = m.At(kDataOffset + r.head);
    if (r.rec2)
        out.record[1] = m.At(kDataOffset + r.head + r.rec);
    return true;
}

bool DecodeArray(const AnswerRow& r, const Msg& m, DecodedAnswer& out)
{
    const uint64_t start = kDataOffset + r.head;
    // Keeps the subtraction below from wrapping when the head itself is cut short.
    if (m.size < start)
        return WrongSize(out);
    // The count is not sent but follows from the size, and bytes that do not fill a record are
    // ignored. With rec 488 and 1000 bytes after the head, n is 2 and 24 bytes are left over.
    const uint64_t n = (m.size - start) / r.rec;
    if (n > UINT32_MAX)
        return WrongSize(out);
    // Controller step 9 has a four-byte number here; workstation step 21 has a 28-byte record,
    // which is handed out by pointer.
    if (r.headIsValue)
        out.value[0] = m.U32(kDataOffset);
    else if (r.head)
        out.record[0] = m.At(kDataOffset);
    out.count[0] = static_cast<uint32_t>(n);
    out.list[0] = n ? m.At(start) : nullptr;
    return true;
}

// One counted list at off: n records of rec bytes (kUnsized: at least one
// byte each, and the list runs to the end). Moves off past it.
bool CountedList(const Msg& m, uint64_t& off, uint32_t rec, uint32_t gap, uint32_t n, const uint8_t*& list,
                 uint64_t& tail)
{
    // The width is unknown, so the only test is that n does not exceed the bytes left: with 10
    // left, 11 is refused and 3 is accepted with a tail of 10. off must not be past the end on
    // entry. It moves to the end, so nothing can be read after such a list.
    if (rec == kUnsized) {
        if (n > m.size - off)
            return false;
        list = n ? m.At(off) : nullptr;
        // Set even when n is 0 and the list pointer is null.
        tail = m.size - off;
        off = m.size;
        return true;
    }
    // An empty sized list takes up no bytes, not even the gap, so off stays where it is.
    if (n == 0)
        return true;
    // n comes from the message, so the product is widened first. In 32 bits, 0x40000000 records of
    // 4 bytes would come to 0 and pass the size test.
    const uint64_t bytes = static_cast<uint64_t>(n) * rec;
    if (!m.Fits(off + gap, bytes))
        return false;
    list = m.At(off + gap);
    off += gap + bytes;
    return true;
}

bool DecodeCounted(const AnswerRow& r, const Msg& m, DecodedAnswer& out)
{
    // The count word is read below without another check, so the head and four more bytes must be
    // present whatever the row's min says.
    if (m.size < r.min || !m.Fits(kDataOffset, uint64_t(r.head) + 4))
        return WrongSize(out);
    uint64_t off = kDataOffset;
    if (r.headIsValue)
        out.value[0] = m.U32(off);
    else if (r.head)
        out.record[0] = m.At(off);
    out.value[1] = m.U32(kAddressValue);  // the echoed selector
    off += r.head;
    out.count[0] = m.U32(off);
    off += 4;
    if (!CountedList(m, off, r.rec, r.gap, out.count[0], out.list[0], out.tail))
        return WrongSize(out);
    // The second count stands right behind the first list, so its place depends on the first
    // count. In digital gateway step 11, three 44-byte records put it 500 + 4 + 132 = 636 bytes
    // into the data. This needs a sized first list, as an unsized one would leave no room for the
    // word.
    if (r.rec2) {
        if (!m.Fits(off, 4))
            return WrongSize(out);
        out.count[1] = m.U32(off);
        off += 4;
        if (!CountedList(m, off, r.rec2, 0, out.count[1], out.list[1], out.tail))
            return WrongSize(out);
    }
    return true;
}

bool DecodeTwoLists(const AnswerRow& r, const Msg& m, uint32_t mode, DecodedAnswer& out)
{
    uint64_t off = kDataOffset;
    if (r.byMode) {
        // Only view and edit exist; any other echoed mode moves nothing we know.
        if (mode > 1)
            return WrongSize(out);
        // mode is 0 or 1 here and works as a multiplier: view leaves off alone, edit skips one
        // phone record.
        off += uint64_t(sizeof(_DIR_PHONE_ABONENT_UTF8)) * mode;
        // If the phone record is cut short, off already lies past the end and the size test below
        // refuses the answer.
        if (mode == 1 && m.Fits(kDataOffset, sizeof(_DIR_PHONE_ABONENT_UTF8)))
            out.record[0] = m.At(kDataOffset);
    }
    uint32_t n, k;
    // The counts come either from the first eight bytes of the data, which are then skipped, or
    // from the last two words of the echoed address, which use up no data.
    if (r.countsInline) {
        if (!m.Fits(off, 8))
            return WrongSize(out);
        n = m.U32(off);
        k = m.U32(off + 4);
        off += 8;
    } else {
        if (m.size < off)
            return WrongSize(out);
        n = m.U32(kAddressValue);
        k = m.U32(kAddressLast);
    }
    // The raw words are kept before the rules below change n and k: on a flag row, a word of 7
    // gives value[0] 7 but count[0] 1.
    out.value[0] = n;
    out.value[1] = k;
    if (r.firstIsFlag)
        n = n ? 1 : 0;
    // Without a first list the second count is dropped, even if its word is not 0, so no second
    // list is looked for.
    if (r.secondNeedsFirst && n == 0)
        k = 0;
    out.count[0] = n;
    out.count[1] = k;
    // The order is fixed, because the second list starts at the off where the first one ended. Two
    // 496-byte records put the 660-byte ones 992 bytes into the data.
    if (!CountedList(m, off, r.rec, 0, n, out.list[0], out.tail) ||
        !CountedList(m, off, r.rec2, 0, k, out.list[1], out.tail))
        return WrongSize(out);
    return true;
}

bool DecodeValueTail(const AnswerRow& r, const Msg& m, DecodedAnswer& out)
{
    uint64_t start = kDataOffset;
    if (r.headIsValue) {
        if (!m.Fits(kDataOffset, 4))
            return WrongSize(out);
        out.value[0] = m.U32(kDataOffset);
        start += 4;
    }
    out.tail = m.size - start;
    // On a signed row a negative value hands out no data pointer, though tail still gives the
    // bytes that follow. The word 0xFFFFFFFF is -1 there, but a plain large number on an unsigned
    // row.
    const bool negative = r.signedValue && static_cast<int32_t>(out.value[0]) < 0;
    out.list[0] = out.tail && !negative ? m.At(start) : nullptr;
    return true;
}

// The property record and the byte counts of the texts that follow it.
bool CocCounts(const Msg& m, uint64_t& body)
{
    // Equality is needed because the message's own size covers the property record and the two
    // counts, not the texts.
    if (m.size != kDataOffset + kCocPropertyWire)
        return false;
    // Added in 64 bits, since 0xFFFFFFFF and 2 would wrap to 1 in 32. The limit applies to the
    // sum, not to each text.
    body = uint64_t(m.U32(kCocText1LengthOffset)) + m.U32(kCocText2LengthOffset);
    return body <= kMaxTrailingBody;
}

bool DecodeCocProperty(const Msg& m, DecodedAnswer& out)
{
    // Without valid counts nobody can tell where the texts end and the next message begins, so
    // this failure ends the connection. WrongSize keeps the verdict it finds, which is why it is
    // replaced here.
    if (!CocCounts(m, out.body)) {
        WrongSize(out);
        out.verdict = Verdict::EndConnection;
        return false;
    }
    out.record[0] = m.At(kDataOffset);
    // Both lengths are passed on because body holds just their sum.
    out.value[0] = m.U32(kCocText1LengthOffset);
    out.value[1] = m.U32(kCocText2LengthOffset);
    return true;
}

bool DecodeAck(const AnswerRow& r, const Msg& m, DecodedAnswer& out)
{
    // An ordinary acknowledgement has no further size rule and keeps its status. A commit must end
    // at the address unless its row sets a minimum, as the server's row does with 72 to let a
    // longer one through.
    if (r.exact) {
        // The commit: its status is the server's result word.
        if (r.min ? m.size < r.min : m.size != kDataOffset)
            return WrongSize(out);
        out.status = m.U32(kAddressLast);
    }
    return true;
}

}  // namespace

DecodedAnswer DecodeRow(const AnswerRow& r, uint32_t step, const uint8_t* message, uint64_t size,
                        uint32_t openMode)
{
    DecodedAnswer out;
    out.verdict = Verdict::Deliver;
    out.row = &r;
    out.step = r.respStep == kSameStep ? step : r.respStep;
    out.next = r.next == kSameStep ? step : r.next == kPlusOne ? step + 1 : r.next;
    // Opened and Accept are settled before the message is looked at, so a null or short message
    // makes no difference to them.
    if (r.shape == Shape::Opened) {
        out.value[0] = step;
        return out;
    }
    if (r.shape == Shape::Accept) {
        out.verdict = Verdict::Accept;
        return out;
    }
    // The steps are already filled in, so the receiver can still tell which request got no
    // message.
    if (!message) {
        out.status = kStatusNoMessage;
        return out;
    }
    const Msg m{message, size};
    // Every answer holds its header and the echoed address; the length field
    // of the response is 32 bits.
    if (size < kDataOffset || size > UINT32_MAX) {
        WrongSize(out);
        // The trailing text counts cannot be read from such a message, so the connection ends as
        // it does in DecodeCocProperty.
        if (r.shape == Shape::CocProperty)
            out.verdict = Verdict::EndConnection;
        // A refused acknowledgement still reports its size; one too large for 32 bits is reported
        // as 0.
        if (r.shape == Shape::Ack)
            out.length = static_cast<uint32_t>(size > UINT32_MAX ? 0 : size);
        return out;
    }
    bool ok = true;
    switch (r.shape) {
    case Shape::Fixed: ok = DecodeFixed(r, m, out); break;
    case Shape::Array: ok = DecodeArray(r, m, out); break;
    case Shape::Counted: ok = DecodeCounted(r, m, out); break;
    case Shape::TwoLists: ok = DecodeTwoLists(r, m, openMode, out); break;
    case Shape::ValueTail: ok = DecodeValueTail(r, m, out); break;
    case Shape::CocProperty: ok = DecodeCocProperty(m, out); break;
    case Shape::File:
        // Everything after the address is the file, so there is no size to refuse. An empty file
        // gives tail 0 and a null pointer.
        out.tail = size - kDataOffset;
        out.list[0] = out.tail ? m.At(kDataOffset) : nullptr;
        break;
    case Shape::Ack: ok = DecodeAck(r, m, out); break;
    // Opened and Accept have returned above, and Count is the number of shapes, not a shape.
    case Shape::Opened:
    case Shape::Accept:
    case Shape::Count: break;
    }
    // Other shapes keep the length WrongSize left when decoding fails; an acknowledgement reports
    // its message size either way.
    if (ok || r.shape == Shape::Ack)
        out.length = LengthOf(r, m, out);
    return out;
}

DecodedAnswer DecodeAnswer(uint32_t objType, Handler handler, uint32_t step, const uint8_t* message,
                           uint64_t size, uint32_t openMode)
{
    const AnswerRow* row = FindAnswerRow(objType, handler, step);
    if (!row) {
        DecodedAnswer out;
        out.step = step;
        return out;
    }
    return DecodeRow(*row, step, message, size, openMode);
}

int TrailingBody(unsigned command, const uint8_t* message, uint64_t size, uint64_t* bytes)
{
    *bytes = 0;
    constexpr unsigned kGetCommand = 6;
    constexpr uint32_t kCocType = 112, kCocPropertyPart = 2;
    // A zero return with *bytes at 0 means that no body follows, which is the answer for other
    // commands and for messages too short to hold an address.
    if (command != kGetCommand || !message || size < kDataOffset)
        return 0;
    const Msg m{message, size};
    // The command alone is not enough, so the echoed address has to name the COC type and its
    // property part.
    if (m.U32(kAddressObjType) != kCocType || m.U32(kAddressPart) != kCocPropertyPart)
        return 0;
    uint64_t body = 0;
    // Shares its test with DecodeCocProperty, so both refuse the same counts; *bytes stays 0 on
    // this path.
    if (!CocCounts(m, body))
        return kCodeProtocolError;
    *bytes = body;
    return 0;
}

}  // namespace families
}  // namespace mirel
