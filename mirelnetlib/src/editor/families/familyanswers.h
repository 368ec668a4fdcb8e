// The object families' answers as rows over a dozen decoder shapes. An
// answer to a get (open handler) or to a save or commit (record handler) is
// found by the type of the object that was opened, the handler and the step
// (the part code in the echoed address; 0 or 1, the mode, for the open
// answer itself). The row says how its bytes are laid out, which callback
// slot receives them, which step the response reports and which step comes
// next; the shape reads the message with every offset and count checked once
// against the bytes that arrived, in 64-bit arithmetic.
//
// Wiring (the editor client): on a get, save or commit answer the frame
// stores the echoed address, then calls DecodeAnswer (opened type, handler,
// current step, message, size, open mode). Verdict::Unknown is code 4;
// Verdict::EndConnection ends the connection (the stream cannot be followed);
// Verdict::Accept needs no callback; Verdict::Deliver goes to the row's slot:
// the client looks the slot up in its callback table (SlotOf gives the group
// and the function's place), fills _CurObjectResponse with status, step and
// length from the decoded answer, passes the decoded pointers and counts in
// the callback's argument order, and returns false (code 4) when the
// function or its user data is missing unless the row is optional. On
// success the current step becomes DecodedAnswer::next. Before any of this,
// the receive path asks TrailingBody for every get answer, whatever object
// is open, so the COC property's texts are always read off the stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "familyrecords.h"
#include "familyslots.h"
#include "mirelframing.h"

namespace mirel {
namespace families {

// Statuses a callback receives in _CurObjectResponse.
constexpr uint32_t kStatusNoMessage = 1001;
constexpr uint32_t kStatusWrongSize = 1003;

// Largest sum of trailing COC texts accepted before the connection is ended.
constexpr uint64_t kMaxTrailingBody = 64ull * 1024 * 1024;

enum class Handler : uint8_t { Open, Record };

#define MIREL_ANSWER_SHAPES(X)                                                                   \
    X(Opened)      /* steps 0 and 1: the opened callback, nothing to read */                  \
    X(Fixed)       /* [words] record [second record]: exactly or at least that size */        \
    X(Array)       /* [head record] then (size - head) / rec records */                       \
    X(Counted)     /* [value or head record] u32 n, n records [u32 m, m records] */           \
    X(TwoLists)    /* counts in the address or inline: n first records, m second */           \
    X(ValueTail)   /* [u32 value] and the bytes to the end */                                 \
    X(CocProperty) /* the 4108-byte record; two texts follow outside the length */            \
    X(File)        /* file bytes after the address */                                         \
    X(Ack)         /* save acknowledgement, or the commit with its result word */             \
    X(Accept)      /* accepted, no callback */

enum class Shape : uint8_t {
#define MIREL_X(s) s,
    MIREL_ANSWER_SHAPES(MIREL_X)
#undef MIREL_X
    Count
};
extern const char* const kShapeNames[static_cast<size_t>(Shape::Count)];

// Special values of AnswerRow::respStep and AnswerRow::next.
constexpr uint32_t kSameStep = 0xFFFFFF01;  // the current step
constexpr uint32_t kPlusOne = 0xFFFFFF02;   // the current step + 1
// Record size of a list whose layout the server alone knows: its count is
// bounded by the bytes left (each record at least one byte) and the client
// gets the byte count with the pointer.
constexpr uint32_t kUnsized = 0xFFFFFFFF;

enum class Length : uint8_t {
    DataBytes,    // message size - 72
    From76,       // message size - 76
    Count,        // the first list's count
    MessageSize,  // the whole message (acknowledgements)
};

struct AnswerRow {
    uint32_t objType;
    Handler handler;
    uint32_t step;
    Shape shape;
    Slot slot;
    uint32_t respStep = kSameStep;
    uint32_t next = kSameStep;
    bool optional = false;  // a missing callback still succeeds
    // Shape parameters (unused ones stay 0).
    uint32_t head = 0;       // bytes before the counted data (a value word or a record)
    bool headIsValue = false;  // the head is one u32 value, not a record
    uint32_t rec = 0;        // record bytes of the first list or the fixed record
    uint32_t rec2 = 0;       // second list (0: none) or the fixed record's second part
    uint32_t gap = 0;        // bytes between the first count and its records
    uint32_t min = 0;        // the least message size (whole message)
    // Fixed: exactly this size. Ack: the commit, whose status is the server's
    // result word; exactly 72 bytes, or at least min when min is set.
    bool exact = false;
    bool countsInline = false;  // TwoLists: the counts lead the data instead of the address
    bool firstIsFlag = false;   // TwoLists: the value word only says whether one record is there
    bool secondNeedsFirst = false;  // TwoLists: no second list without the first
    bool byMode = false;     // TwoLists: the data starts 640 bytes later in edit mode
    bool signedValue = false;  // ValueTail: the tail only for a non-negative value
    Length length = Length::DataBytes;
};

enum class Verdict : uint8_t {
    Deliver,        // call the row's slot with the decoded answer
    Accept,         // nothing to call; the answer is fine
    Unknown,        // no row for this type, handler and step: code 4
    EndConnection,  // the stream cannot be followed past this answer
};

// What a shape found. Pointers point into the message and live as long as it
// does; every one is null when status is not 0 (or for an empty list).
struct DecodedAnswer {
    Verdict verdict = Verdict::Unknown;
    const AnswerRow* row = nullptr;
    uint32_t status = 0;  // 0, kStatusNoMessage, kStatusWrongSize, or a commit's result word
    uint32_t step = 0;    // the response's step
    uint32_t length = 0;  // the response's length
    uint32_t next = 0;    // the step the client keeps for the next answer
    uint32_t value[2] = {0, 0};            // the words the callback receives (see the rows)
    const uint8_t* record[2] = {nullptr, nullptr};  // fixed records, the head record
    const uint8_t* list[2] = {nullptr, nullptr};
    uint32_t count[2] = {0, 0};
    uint64_t tail = 0;    // bytes from the last list (or the file data) to the end
    uint64_t body = 0;    // bytes that follow the message outside its length
};

// Every row; the test walks them all.
extern const AnswerRow kAnswerRows[];
extern const size_t kAnswerRowCount;

// The row for (opened type, handler, step), or null.
const AnswerRow* FindAnswerRow(uint32_t objType, Handler handler, uint32_t step);

// Decodes one answer by its row. message: the whole message (header, echoed
// address, data), size its bytes; null for "no message" (status 1001).
// openMode: the mode of the open echo (0 view, 1 edit), read by the rows
// whose data moves with it. Never reads outside [message, message + size).
DecodedAnswer DecodeRow(const AnswerRow& row, uint32_t step, const uint8_t* message, uint64_t size,
                        uint32_t openMode);

// FindAnswerRow, then DecodeRow; Verdict::Unknown without a row.
DecodedAnswer DecodeAnswer(uint32_t objType, Handler handler, uint32_t step, const uint8_t* message,
                           uint64_t size, uint32_t openMode);

// Bytes that follow a message outside its declared length: a get answer
// (command 6) whose address names the COC property (objType 112, part 2)
// carries its two option texts there. Returns 0 and sets *bytes (0 for every
// other message), or kCodeProtocolError when the answer's size is not the
// property's (the counts are unknown) or the counts exceed kMaxTrailingBody:
// the connection cannot go on.
int TrailingBody(unsigned command, const uint8_t* message, uint64_t size, uint64_t* bytes);

// The step handlers by name: one per family and handler.
#define MIREL_STEP_HANDLERS(X)                                                                   \
    X(GetNextStepOpenWS, 121, Open) X(GetNextStepRecordInWS, 121, Record)                      \
    X(GetNextStepOpenCOC, 112, Open) X(GetNextStepRecordInCOC, 112, Record)                    \
    X(GetNextStepOpenServer, 115, Open) X(GetNextStepRecordInServer, 115, Record)              \
    X(GetNextStepOpenCtrl, 120, Open) X(GetNextStepRecordInCtrl, 120, Record)                  \
    X(GetNextStepOpenDG, 104, Open) X(GetNextStepRecordInDG, 104, Record)                      \
    X(GetNextStepOpenFDG, 103, Open)                                                           \
    X(GetNextStepOpenFDir, 99, Open)                                                           \
    X(GetNextStepOpenPhoneLib, 118, Open) X(GetNextStepRecordPhoneLib, 118, Record)            \
    X(GetNextStepOpenFGroup, 108, Open) X(GetNextStepRecordGroupLib, 108, Record)              \
    X(GetNextStepOpenGroup, 122, Open) X(GetNextStepRecordGroupAbonent, 122, Record)

#define MIREL_X(name, type, handler)                                                             \
    inline DecodedAnswer name(uint32_t step, const uint8_t* message, uint64_t size, uint32_t openMode) \
    {                                                                                            \
        return DecodeAnswer(type, Handler::handler, step, message, size, openMode);              \
    }
MIREL_STEP_HANDLERS(MIREL_X)
#undef MIREL_X

}  // namespace families
}  // namespace mirel
