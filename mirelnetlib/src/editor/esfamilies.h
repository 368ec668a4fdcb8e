// The object families as data: every answer of an opened object is a row
// keyed by (object type, open or record answer, step). The row names its
// decoder shape and the shape's parameters, the callback it reaches (its
// group's row and the function's member there, so that it is called through
// the type it was registered with; whose user data goes with it), the step
// the response reports and the step it leaves for the next answer. Six
// shapes serve every row. Each shape checks its bounds in one place, against
// the bytes that arrived and in 64-bit arithmetic, before any pointer is
// handed on; a callback then receives what the shape decoded, in the order
// of its signature.
#pragma once

#include <cstddef>
#include <cstdint>

#include "escallbacks.h"
#include "replyreader.h"

class CESClient;

namespace mirel {
namespace editor {

#define MIREL_EDITOR_ANSWER_SHAPES(X)                                                              \
    X(Opened)  /* the family's opened callback; nothing of the answer is read */                \
    X(Accept)  /* taken without a callback */                                                   \
    X(Ack)     /* at least 72 bytes (exactly, with `exact`); status 0, or the echoed result */   \
    X(Fixed)   /* exactly 72 + size bytes: one record, or two when `split` is not 0 */            \
    X(Records) /* u32 words (or a head record) from 72, then records of `size` from `from`, */   \
               /* counted by the bytes or by the u32 at `countAt` */                             \
    X(Lists)   /* a layout: words, a record and up to two counted lists */

enum class Shape : uint8_t {
#define MIREL_X(name) name,
    MIREL_EDITOR_ANSWER_SHAPES(MIREL_X)
#undef MIREL_X
    Count
};
extern const char* const kShapeNames[static_cast<size_t>(Shape::Count)];

// What a shape found. Pointers point into the message and live as long as
// it does; with status 1003 (a wrong size) every pointer is null and every
// count and word 0.
struct DecodedAnswer {
    uint32_t status = 0;
    uint32_t length = 0;
    uint32_t word[2] = {0, 0};     // u32 words of the answer (the open's extra word)
    uint8_t* record = nullptr;     // a fixed or head record
    uint8_t* second = nullptr;     // the second of two fixed records
    uint8_t* list[2] = {nullptr, nullptr};
    uint32_t count[2] = {0, 0};
    uint32_t selector = 0;         // the echoed address's value word
    bool edit = false;             // the object was opened to edit
};

struct StepRow;
// An answer as it arrived: the client, the message and the open object.
struct Arrival;
// Takes the row's callback from its group's row (typed, by its member),
// decodes the answer by the row's shape and hands it on, its arguments in
// the callback's order and the user data last. False when the callback is
// required but not set.
using Invoke = bool (*)(const StepRow& row, const Arrival& arrival);
// The user data of another group than the callback's.
using UserDataOf = void* (*)(CESClient& client);

// Records: the list is empty (null, count 0) unless the gate holds.
enum class Gate : uint8_t {
    Always,
    Word0NotZero,
    Word0NotNegative,
    // word 1 counts entries of at least one byte each: none when it is 0,
    // and a wrong size when it claims more than the bytes that arrived
    Word1Counts,
};

// The response's length.
enum class Length : uint8_t {
    Data,   // message size - 72
    Tail,   // message size - where the records (Records) or the first list (Lists) start
    Count,  // the records' count
};

// One field of a Lists layout, read at a cursor that starts at offset 72.
enum class Field : uint8_t {
    End,
    Word,        // a u32: the next word
    Record,      // `size` bytes: the record
    Count,       // a u32: the next list's count
    CountValue,  // the echoed address's value word counts the next list
    CountLast,   // the echoed address's last word counts the next list
    FlagValue,   // the next list holds one record when the value word is not 0, else none
    ByMode,      // `size` bytes in edit mode, none in view mode; another mode is a wrong size
    List,        // the next count's records of `size` bytes each
    PairedList,  // as List, its pointer null when the first list is empty
};
struct LayoutField {
    Field field;
    uint32_t size;
};
constexpr size_t kLayoutFields = 6;
struct Layout {
    LayoutField fields[kLayoutFields];
};

// next: the step left for the next answer.
constexpr int32_t kKeepStep = -1;  // unchanged
constexpr int32_t kSameStep = -2;  // the step just handled
// respStep: the step the response reports.
constexpr int32_t kCurrentStep = -1;

struct StepRow {
    uint32_t objType = 0;
    bool record = false;  // a save or commit answer (else an open or get answer)
    uint32_t step = 0;    // the mode of an open answer, else the answer's part
    Shape shape = Shape::Accept;
    Invoke invoke = nullptr;        // the callback (none for Accept)
    UserDataOf userData = nullptr;  // whose user data goes with the call (null: its own group's)
    int32_t respStep = kCurrentStep;
    int32_t next = kKeepStep;
    bool optional = false;          // accepted (true) when the callback is not set
    // Shape parameters; the ones a shape does not use stay 0.
    uint32_t size = 0;        // Fixed: the record; Records: one record (1: bytes)
    uint32_t split = 0;       // Fixed: where the second record starts
    uint32_t from = 0;        // Records: message offset of the records (72 when 0)
    uint32_t countAt = 0;     // Records: message offset of their u32 count (0: the bytes count them)
    uint32_t min = 0;         // Records: least message size (from when 0)
    Gate gate = Gate::Always;
    Length length = Length::Data;
    bool exact = false;       // Ack: exactly 72 bytes
    bool result = false;      // Ack: the status is the echoed result word
    const Layout* layout = nullptr;  // Lists
};

extern const StepRow kStepRows[];
extern const size_t kStepRowCount;
const StepRow* FindStepRow(uint32_t objType, bool record, uint32_t step);

// The least message a row's shape accepts without status 1003 (72 for the
// shapes that read nothing past the echoed address).
uint64_t MinimumMessage(const StepRow& row);

// Runs the row of the opened object's type for an answer: false when no row
// exists or the row's callback is required but not set (a protocol error).
bool RunOpenStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
bool RunRecordStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize);

}  // namespace editor
}  // namespace mirel
