// Shared pieces of the admin protocol tests: byte builders and a connected
// process-wide client (the C-style function set) against a scripted peer.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "asclientextern.h"
#include "scripted_peer.h"

namespace prototest {

using mirel_test::Bytes;

inline std::string Address(int host) { return "127.0.3." + std::to_string(host); }

inline Bytes Header(unsigned group, unsigned command, int32_t length, uint32_t status = 0, uint64_t param = 0)
{
    PacketHeader h;
    h.magic = kMagicAdminServer;
    h.setGroupCommand(group, command);
    h.length = length;
    h.status = status;
    h.param = param;
    Bytes out(kPacketHeaderSize);
    h.encode(out.data());
    return out;
}

inline Bytes Message(unsigned group, unsigned command, const Bytes& payload = {}, uint32_t status = 0,
                     uint64_t param = 0)
{
    Bytes out = Header(group, command, static_cast<int32_t>(payload.size()), status, param);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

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

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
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
