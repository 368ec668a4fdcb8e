// The object families as data: every answer of an opened object is a row
// keyed by (object type, open or record answer, step) that names its decoder
// shape, the record size the shape frames, the callback (group and position)
// it reaches, the step it reports and the step it leaves for the next
// answer. A handful of shapes serve every row; their bounds are checked once,
// inside the shape, against the bytes that arrived.
#pragma once

#include <cstddef>
#include <cstdint>

#include "escallbacks.h"
#include "replyreader.h"

class CESClient;

namespace mirel {
namespace editor {

enum class Shape : uint8_t {
    Opened,         // the family's opened callback (response, edit)
    Fixed,          // exactly 72 + size bytes: (response, record)
    FixedPair,      // exactly 72 + size bytes: (response, record, record + split)
    Array,          // (size - 72) / record records: (response, first or null, count); length = count
    Accept,         // taken without a callback
    Ack,            // at least 72 bytes: (response); length = message size
    Commit,         // exactly 72 bytes, status = the echoed result: (response)
    CommitAtLeast,  // at least 72 bytes, status = the echoed result: (response)
    PhoneLines,     // a 28-byte record, then 1084-byte records: (response, head, first or null, count)
    SubList,        // (status, first record or null, count) of a status callback
    SoundMessages,  // at least 600 bytes: (response, u32 at 72, u32 at 76, record at 80)
    LegalTypes,     // at least 80 bytes: (response, u32 at 72, selector, u32 count at 76, bytes at 80 or null)
    ValueData,      // at least 76 bytes: (response, u32 at 72, bytes at 76); length = size - 76
    From76,         // at least 76 bytes: (response, records at 76 or null, (size - 76) / record)
    CountAt72,      // u32 count at 72, records from 76 (or split): (response, records or null, count bounded by the bytes)
    RadioChange,    // at least 76 bytes: (response, i32 at 72, bytes at 76 or null), the radio group's user data
    Assigned,       // ids (the address's value word) and names (its last word) after the address
    TwoLists,       // value records of size, then last-word records of size2: (response, first, value, second, last)
    FirstAndList,   // as TwoLists, to (response, the first record or null, second, last)
    Members,        // value != 0: a record of size at 72 and last-word records of size2 after it
    Stations,       // at least 76 bytes: (response, u32 count at 72, bytes at 76 or null, size - 76)
    ChangedList,    // after the echoed phone (edit mode): u32 n, u32 m, n records of size, m of size2
    OpenedDG,       // the gateway's opened callback (response, the open's extra word, edit)
    RemoteSystems,  // u32 value, u32 n, n records of size, u32 m, m references of size2
    Bytes,          // (response, the bytes after the address or null, their count)
    QsigFull,       // a property of size, u32 n, n abonents of size2, u32 m, m bytes
    DGConfig,       // a property of size, u32 n, n bytes: (response, property, bytes or null, n, 0)
};

// next: the step left for the next answer.
constexpr int32_t kKeepStep = -1;      // unchanged
constexpr int32_t kSameStep = -2;      // the step just handled
// respStep: the step the response reports.
constexpr int32_t kCurrentStep = -1;

struct StepRow {
    uint32_t objType;
    bool record;          // a save or commit answer (else an open or get answer)
    uint32_t step;        // the mode of an open answer, else the answer's part
    Shape shape;
    uint32_t size;        // the record size the shape frames (Fixed, Array, PhoneLines: per record)
    Group group;
    uint8_t function;     // position of the callback in its group
    int32_t respStep;
    int32_t next;
    bool optional;        // accepted (true) when the callback is not set
    uint32_t split;       // FixedPair: where the second record starts; list shapes: the second size
};

extern const StepRow kStepRows[];
extern const size_t kStepRowCount;
const StepRow* FindStepRow(uint32_t objType, bool record, uint32_t step);

// Runs the row of the opened object's type for an answer: false when no row
// exists or the row's callback is required but not set (a protocol error).
bool RunOpenStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
bool RunRecordStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize);

}  // namespace editor
}  // namespace mirel
