// Readers of the answers that more than one role decodes: the log-in answer,
// the PTC mode answer, the unit block and runs of fixed-size records. Each
// takes a received message through the ReplyReader and checks every offset
// and count against the bytes that arrived, in 64-bit arithmetic, before it
// points at anything; what a role does with an answer that does not fit (a
// protocol error, silence, a call with no data) stays the role's. Pointers
// point into the message and live as long as it does.
#pragma once

#include <cstdint>

#include "replyreader.h"
#include "sharedrecords.h"

namespace mirel {

// Log-in answer (group 5 command 0): the echoed log-in payload (u32 value,
// u32 user length, u32 password length, both texts), the u32 result, the
// rights record, then tailSize bytes of the role's own (the admin server's
// state record; 0 for the other roles).
enum class LoginRead {
    Ok,
    NoEcho,      // fewer than the echo's three words
    Truncated,   // the lengths place the result, the rights or the tail past the payload
};
struct LoginAnswer {
    uint32_t result = 0;
    _ACS_USER_PERMISSION_UTF8* permission = nullptr;
    uint64_t tailOffset = 0;   // payload offset of the role's tail
};
constexpr uint64_t kLoginEchoHead = 12;
LoginRead ReadLoginAnswer(const ReplyReader& r, uint64_t tailSize, LoginAnswer& out);

// PTC mode answer: the 8-byte state after echoSize bytes of echo when the
// payload is exactly that long and arrived whole; otherwise kPtcNoState with
// edit mode 0.
_PTC_MODE_STATE ReadPtcState(const ReplyReader& r, uint64_t echoSize);

// A unit switched on or off, as the unit block of its answer (at the start
// of the payload) tells it.
struct UnitSwitch {
    uint32_t unitType = 0;
    uint32_t unitNumber = 0;
    uint32_t base = 0;   // the controller's base unit
    bool on = false;     // bit 0 of value1
};
UnitSwitch UnitSwitchOf(const _CurUnitRequest& block);

// The records of recordSize bytes that follow a head of offset bytes, as many
// as arrived whole; none (null, 0) when the head did not arrive or no whole
// record follows it.
struct RecordRun {
    uint8_t* first = nullptr;
    uint64_t count = 0;
};
RecordRun RecordsAfter(const ReplyReader& r, uint64_t offset, uint64_t recordSize);

// Records of recordSize bytes that fill bytes exactly: their count, or -1 when
// the bytes are no whole number of records.
int64_t WholeRecords(uint64_t bytes, uint64_t recordSize);
// A record count as the int of a callback, held at INT32_MAX.
int ClampCount(uint64_t n);

}  // namespace mirel
