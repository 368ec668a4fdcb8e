// A received message seen through its header, with every read bounded by the
// payload bytes that arrived (64-bit arithmetic): the reader of the answer
// handlers of every role. Reads outside the payload give 0; At() is for
// offsets that Has() confirmed.
#pragma once

#include <cstdint>
#include <cstring>

#include "mirelbuffer.h"
#include "types.h"

namespace mirel {

struct ReplyReader {
    PacketHeader header;
    uint8_t* payload = nullptr;
    uint64_t size = 0;   // payload bytes that arrived
    bool valid = false;  // the message holds a whole header

    ReplyReader() = default;
    // message: a CMIRELBuffer holding the header copy and the payload; it
    // must outlive the reader.
    explicit ReplyReader(void* message)
    {
        auto* buffer = static_cast<CMIRELBuffer*>(message);
        if (!buffer || buffer->size() < kPacketHeaderSize)
            return;
        header = PacketHeader::decode(buffer->data());
        payload = buffer->data() + kPacketHeaderSize;
        size = buffer->size() - kPacketHeaderSize;
        valid = true;
    }
    // Does [offset, offset + n) lie inside the payload?
    bool Has(uint64_t offset, uint64_t n) const { return offset <= size && n <= size - offset; }
    uint32_t U32(uint64_t offset) const
    {
        uint32_t v = 0;
        if (Has(offset, 4))
            std::memcpy(&v, payload + offset, 4);
        return v;
    }
    uint64_t U64(uint64_t offset) const
    {
        uint64_t v = 0;
        if (Has(offset, 8))
            std::memcpy(&v, payload + offset, 8);
        return v;
    }
    // Copies a T from offset; false (out untouched) when it did not arrive
    // whole.
    template <typename T>
    bool Copy(uint64_t offset, T& out) const
    {
        if (!Has(offset, sizeof out))
            return false;
        std::memcpy(&out, payload + offset, sizeof out);
        return true;
    }
    template <typename T>
    T* At(uint64_t offset) const
    {
        return reinterpret_cast<T*>(payload + offset);
    }
};

}  // namespace mirel
