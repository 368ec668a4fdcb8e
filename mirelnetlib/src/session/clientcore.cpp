#include "clientcore.h"

#include <cstring>

#include "types.h"

namespace mirel {

namespace {

// The three u32 fields in front of the log-in texts.
constexpr size_t kLoginFieldsSize = 12;

}  // namespace

void ClientCore::SetState(int state)
{
    std::lock_guard<MIRELMutex> lock(m_stateMutex);
    m_state = state;
}

// The result is a snapshot: another thread may change the state as soon as the lock is released.
int ClientCore::State()
{
    std::lock_guard<MIRELMutex> lock(m_stateMutex);
    return m_state;
}

bool ClientCore::BuildMessage(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes,
                              size_t n, uint64_t param, CMIRELBuffer& out) const
{
    uint64_t payload = 0;
    for (size_t i = 0; i < n; ++i) {
        payload += sizes[i];
        // Keeps the sum within INT32_MAX, so the cast to the signed length field below cannot turn
        // negative.
        if (payload > kMaxRequestPayload)
            return false;
    }
    PacketHeader header;
    header.magic = m_magic;
    header.setGroupCommand(group, command);
    header.length = static_cast<int32_t>(payload);
    header.param = param;
    uint8_t head[kPacketHeaderSize];
    header.encode(head);
    if (!out.setsize(static_cast<uint32_t>(kPacketHeaderSize + payload)) || !out.push(head, sizeof head))
        return false;
    // Empty parts are skipped, as with the text of an empty password.
    for (size_t i = 0; i < n; ++i)
        if (sizes[i] > 0 && !out.push(parts[i], static_cast<uint32_t>(sizes[i])))
            return false;
    return true;
}

bool ClientCore::BuildLogin(const std::string& user, const std::string& password, uint32_t value, uint64_t param,
                            CMIRELBuffer& out) const
{
    if (user.empty())
        return false;
    // User "bob" with an empty password gives lengths 4 and 1, and a payload of 12 + 4 + 1 = 17
    // bytes.
    const uint64_t userLength = uint64_t(user.size()) + 1;
    const uint64_t passwordLength = uint64_t(password.size()) + 1;
    if (kLoginFieldsSize + userLength + passwordLength > kMaxRequestPayload)
        return false;
    // Sent as they lie in memory, in the host's byte order; only the header goes through encode.
    const uint32_t fields[3] = {value, static_cast<uint32_t>(userLength), static_cast<uint32_t>(passwordLength)};
    static_assert(sizeof fields == kLoginFieldsSize, "log-in fields");
    const char nul = 0;
    const void* parts[] = {fields, user.data(), &nul, password.data(), &nul};
    const uint64_t sizes[] = {sizeof fields, user.size(), 1, password.size(), 1};
    return BuildMessage(5, 0, parts, sizes, sizeof sizes / sizeof sizes[0], param, out);
}

}  // namespace mirel
