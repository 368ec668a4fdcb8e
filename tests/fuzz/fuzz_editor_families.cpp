// The object families' answers without a socket: the first byte picks the
// opened type, the second the handler and the open mode; the rest is one
// whole message whose echoed address gives the step. Every pointer the
// decoder hands out is read over the whole extent it claims.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "familyanswers.h"

using namespace mirel::families;

namespace {

const uint32_t kTypes[] = {121, 112, 115, 120, 104, 103, 99, 118, 108, 122};

void Touch(const uint8_t* p, uint64_t n)
{
    volatile uint8_t sink = 0;
    for (uint64_t i = 0; p && i < n; ++i)
        sink = sink ^ p[i];
    (void)sink;
}

uint64_t ListBytes(uint32_t rec, uint32_t count, uint64_t tail)
{
    return rec == kUnsized ? tail : uint64_t(rec) * count;
}

void TouchAnswer(const DecodedAnswer& a)
{
    if (!a.row)
        return;
    const AnswerRow& r = *a.row;
    switch (r.shape) {
    case Shape::Fixed:
        Touch(a.record[0], r.rec);
        Touch(a.record[1], r.rec2);
        break;
    case Shape::CocProperty: Touch(a.record[0], kCocPropertyWire); break;
    case Shape::TwoLists: Touch(a.record[0], sizeof(_DIR_PHONE_ABONENT_UTF8)); break;
    default: Touch(a.record[0], r.headIsValue ? 0 : r.head); break;
    }
    switch (r.shape) {
    case Shape::Array: Touch(a.list[0], uint64_t(r.rec) * a.count[0]); break;
    case Shape::Counted:
    case Shape::TwoLists:
        Touch(a.list[0], ListBytes(r.rec, a.count[0], a.tail));
        Touch(a.list[1], ListBytes(r.rec2, a.count[1], a.tail));
        break;
    case Shape::ValueTail:
    case Shape::File: Touch(a.list[0], a.tail); break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const Handler handler = (data[1] & 1) ? Handler::Record : Handler::Open;
    const uint32_t mode = (data[1] >> 1) & 3;  // 2 and 3 are modes no server should echo
    // The message in a block of its own size, so any read past it is caught.
    const size_t n = size - 2;
    uint8_t* message = new uint8_t[n ? n : 1];
    std::memcpy(message, data + 2, n);
    uint32_t step = data[1] >> 3;
    if (n >= kAddressPart + 4)
        std::memcpy(&step, message + kAddressPart, 4);
    TouchAnswer(DecodeAnswer(type, handler, step, message, n, mode));
    uint64_t body = 0;
    TrailingBody(6, message, n, &body);
    delete[] message;
    return 0;
}
