// Reading the editor server's answers, apart from any socket: each function
// takes a received message through the shared reply reader (header copy and
// the payload bytes that arrived) and finds the records and texts of one
// answer shape. Every
// offset and count from the server is checked against the bytes that
// arrived, in 64-bit arithmetic, before anything is pointed at; an answer
// that does not hold what its shape needs is a protocol error (code 4 to the
// caller). Pointers point into the message and live as long as it does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "esrecords.h"
#include "replyreader.h"
#include "sharedrecords.h"
#include "types.h"

struct _ConfigNameCSUTF8;

namespace mirel {
namespace editor {

// Every reader below takes the answer through the shared ReplyReader; the
// log-in and PTC mode answers are read by the readers all roles share
// (sharedanswers.h).
using Payload = ReplyReader;

// A text answer: the bytes from an offset to the end of the message.
struct TextAnswer {
    const uint8_t* text = nullptr;
    uint64_t size = 0;
};
// Navigator answers (group 0): command 0 from offset 0, 1-5 from offset 20.
bool ReadNavigatorText(const Payload& p, TextAnswer& out);
// Configuration tree answers (group 1 commands 0-3, 29, 37): the text, and
// for 29 and 37 the echoed delete record.
bool ReadConfigTreeText(const Payload& p, TextAnswer& out, const _ALLOBJECTDELETED** deleted);

// Name space (group 1 command 10): echo, 226-byte name block, 508-byte nodes.
constexpr uint64_t kNameBlockSize = 226;
struct NameSpaceAnswer {
    const _NavigIdGUID* echo = nullptr;
    const uint8_t* name = nullptr;
    const _NS_CONFIG_NODE_EX_UTF8* nodes = nullptr;
    int count = 0;
};
void ReadNameSpace(const Payload& p, NameSpaceAnswer& out);

// Open answer (group 1 command 5): echo, status word, the object's GUID text.
// tooLong: a message of more than 127 bytes, which is stored but answered
// with no callback. False when the status word is missing or the echoed mode
// is neither view nor edit.
struct OpenAnswer {
    ObjectOpenRequest echo{};
    uint32_t status = 0;
    _GUID objectGuid{};
    bool tooLong = false;
};
constexpr uint64_t kOpenAnswerMaxMessage = 127;
bool ReadOpenAnswer(const Payload& p, OpenAnswer& out);

// Get, save, commit and file answers: the echoed address.
bool ReadAddressAnswer(const Payload& p, ObjectAddress& out);

// The answer lengths the object slot accepts by command (beyond the open and
// address answers above): exact sizes, either of two, or at least.
bool ObjectAnswerLengthFits(unsigned command, uint64_t length);

// Release/close (command 9): the state record when the payload is exactly one.
// Answers whose length differs from what arrived are not delivered (false).
bool ReadReleaseAnswer(const Payload& p, const _OBJECTSTATE_UTF8** state);
// States (21, 22): the records that arrived whole.
bool ReadStates(const Payload& p, const _OBJECTSTATE_UTF8** first, unsigned* count);

// Address lists (30-33): the echo and the text after it.
struct AddressListAnswer {
    const _NavigIdGUID* echo = nullptr;
    const uint8_t* text = nullptr;
    unsigned size = 0;
};
bool ReadAddressList(const Payload& p, AddressListAnswer& out);
// Parameters (34, 35): the echo and the 24 parameter bytes when they arrived.
bool ReadParams(const Payload& p, const _NavigIdGUID** echo, const _CFGSET_PARAMS** params);
// Devices list (36).
struct DevicesAnswer {
    const _NavigIdGUID* echo = nullptr;
    const _ConfigNameCSUTF8* name = nullptr;
    const _NS_DEVICE_NODE_UTF8* nodes = nullptr;
    int count = 0;
};
bool ReadDevices(const Payload& p, DevicesAnswer& out);
// Abonents (39): result, selector, the records present (count clamped to them).
struct AbonentsAnswer {
    uint32_t result = 0;
    uint32_t selector = 0;
    const _ABONENT_INFO_UTF8* records = nullptr;
    unsigned count = 0;
};
bool ReadAbonents(const Payload& p, AbonentsAnswer& out);

}  // namespace editor
}  // namespace mirel
