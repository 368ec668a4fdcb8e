// Byte builders shared by the wire tests (admin headers and messages,
// concatenation, recognisable patterns) and a polling wait for conditions
// that nothing signals. Header-only; include it where mirelnetlib is linked.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

#include "scripted_peer.h"
#include "types.h"

namespace mirel_test {

inline Bytes Header(unsigned group, unsigned command, int32_t length, uint32_t status = 0, uint64_t param = 0,
                    uint16_t magic = kMagicAdminServer)
{
    PacketHeader h;
    h.magic = magic;
    h.setGroupCommand(group, command);
    h.length = length;
    h.status = status;
    h.param = param;
    Bytes out(kPacketHeaderSize);
    h.encode(out.data());
    return out;
}

inline Bytes Message(unsigned group, unsigned command, const Bytes& payload = {}, uint32_t status = 0,
                     uint64_t param = 0, uint16_t magic = kMagicAdminServer)
{
    Bytes out = Header(group, command, static_cast<int32_t>(payload.size()), status, param, magic);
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

inline Bytes Pattern(size_t n, uint8_t seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

// The address of a dotted-quad text in network byte order (the first byte
// of the text first in memory); 0 for anything else.
inline uint32_t Ip(const char* text)
{
    uint8_t parts[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return 0;
        unsigned value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits) value = value * 10 + unsigned(*p - '0');
        if (digits == 0 || value > 255) return 0;
        parts[i] = static_cast<uint8_t>(value);
    }
    if (*p != '\0') return 0;
    return uint32_t(parts[0]) | uint32_t(parts[1]) << 8 | uint32_t(parts[2]) << 16 | uint32_t(parts[3]) << 24;
}

// Polls done() until it holds or the time-out passes; for states that no
// callback announces (the client's connection state, for one).
inline bool WaitUntil(const std::function<bool()>& done, Millis timeout = kDefaultStepTimeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(Millis(2));
    }
    return true;
}

}  // namespace mirel_test
