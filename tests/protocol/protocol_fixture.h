// Shared pieces of the admin protocol tests: byte builders and a connected
// process-wide client (the C-style function set) against a scripted peer.
#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "asclientextern.h"
#include "scripted_peer.h"
#include "wire_bytes.h"

namespace prototest {

using mirel_test::Bytes;

inline std::string Address(int host) { return "127.0.3." + std::to_string(host); }

using mirel_test::Concat;
using mirel_test::Header;
using mirel_test::Message;
using mirel_test::WaitUntil;

template <typename T>
Bytes BytesOf(const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + sizeof value);
}

// Fills a record with a recognisable pattern, so byte-exact checks see
// every field in place.
template <typename T>
T Patterned(uint8_t seed)
{
    T value;
    auto* p = reinterpret_cast<uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i)
        p[i] = static_cast<uint8_t>(seed + i * 31);
    return value;
}

inline Bytes U32(uint32_t v)
{
    Bytes b;
    mirel_test::AppendLE(b, v, 4);
    return b;
}

inline Bytes U64(uint64_t v)
{
    Bytes b;
    mirel_test::AppendLE(b, v, 8);
    return b;
}

// Splits a byte stream of admin requests into whole messages.
inline std::vector<Bytes> SplitMessages(const Bytes& stream)
{
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos + kPacketHeaderSize <= stream.size()) {
        int32_t length;
        std::memcpy(&length, stream.data() + pos + 8, 4);
        const size_t end = pos + kPacketHeaderSize + (length > 0 ? size_t(length) : 0);
        if (end > stream.size())
            break;
        out.emplace_back(stream.begin() + pos, stream.begin() + end);
        pos = end;
    }
    return out;
}

}  // namespace prototest
