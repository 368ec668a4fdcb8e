// Byte builders shared by the wire tests (admin headers and messages,
// concatenation, recognisable patterns) and a polling wait for conditions
// that nothing signals. Header-only; include it where mirelnetlib is linked.
#pragma once

#include <arpa/inet.h>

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

inline Bytes Pattern(size_t n, uint8_t seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

// IPv4 address in network byte order.
inline uint32_t Ip(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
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
