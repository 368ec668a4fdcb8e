// What the receive fuzzers share: reading every byte a callback is handed,
// and feeding one input to a decoder in reads of a size the input picks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Reads n bytes at p (none when p is null), so that a bad pointer or length
// handed to a callback shows up under the sanitizers.
template <typename T>
void Touch(const T* p, size_t n)
{
    volatile uint8_t sink = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; p && i < n; ++i)
        sink = sink ^ b[i];
    (void)sink;
}

template <typename T>
void TouchRecords(const T* p, int count)
{
    Touch(p, p && count > 0 ? sizeof(T) * static_cast<size_t>(count) : 0);
}

// Hands the input after its first byte to feed(bytes, n) in reads of 1..64
// bytes (the whole rest from 0xF0 up) as the first byte picks, so message
// boundaries fall everywhere in the reads; stops at the first non-zero return.
template <typename Feed>
void FeedInChunks(const uint8_t* data, size_t size, Feed feed)
{
    size_t chunk = size > 0 ? (data[0] % 64) + 1 : 1;
    if (size > 0 && data[0] >= 0xF0)
        chunk = size;
    size_t pos = size > 0 ? 1 : 0;
    while (pos < size) {
        const size_t n = chunk < size - pos ? chunk : size - pos;
        if (feed(data + pos, n) != 0)
            break;
        pos += n;
    }
}

}  // namespace fuzzsupport
