#include "esanswers.h"

#include <cstring>

#include "sharedanswers.h"

namespace mirel {
namespace editor {

namespace {
constexpr uint64_t kNavigEcho = 28;          // _NavigIdGUID
constexpr uint64_t kNavigatorTextOffset = 20;
constexpr uint64_t kPermissionSize = sizeof(_ACS_USER_PERMISSION_UTF8);
constexpr uint64_t kOpenEcho = sizeof(ObjectOpenRequest);
constexpr uint64_t kOpenStatusEnd = kOpenEcho + 4;
constexpr uint64_t kStateSize = sizeof(_OBJECTSTATE_UTF8);
constexpr uint64_t kDevicesHead = kNavigEcho + kTextFieldSize;   // the echo, then the configuration's name
constexpr uint64_t kAbonentsHead = sizeof(AbonentsRequest);

// The offsets rest on sizeof, so a change in record packing stops the build here: 28 + 240 = 268.
static_assert(kPermissionSize == 732 && kDevicesHead == 268, "answer layouts");
}  // namespace

namespace {
bool Whole(const Payload& p) { return p.header.payloadLength() == p.size; }
}  // namespace

bool ReadNavigatorText(const Payload& p, TextAnswer& out)
{
    uint64_t from;
    // An empty payload counts as an empty text whatever the command; with bytes present, commands
    // above 5 are refused.
    if (p.size == 0 || p.header.command() == 0)
        from = 0;
    else if (p.header.command() <= 5)
        from = kNavigatorTextOffset;
    else
        return false;
    if (!p.Has(from, 0))
        return false;
    out.text = p.At<uint8_t>(from);
    out.size = p.size - from;
    return true;
}

bool ReadConfigTreeText(const Payload& p, TextAnswer& out, const _ALLOBJECTDELETED** deleted)
{
    if (p.size == 0)
        return false;
    uint64_t from;
    switch (p.header.command()) {
    case 0:
    case 1: from = 0; break;
    case 2: from = kNavigEcho; break;
    case 3: from = kNavigatorTextOffset; break;
    case 29: from = sizeof(_ALLOBJECTDELETED); break;
    case 37:
        if (!p.Has(sizeof(_ALLOBJECTDELETED), 4))
            return false;
        // The text follows the record, a count and that many 4-byte items: a count of 3 puts it 4
        // + 12 = 16 bytes past the record. The 64-bit product lets an excessive count fail the
        // check below instead of wrapping.
        from = sizeof(_ALLOBJECTDELETED) + 4 + 4 * uint64_t{p.U32(sizeof(_ALLOBJECTDELETED))};
        break;
    default: return false;
    }
    if (!p.Has(from, 0))
        return false;
    if (deleted != nullptr)
        *deleted = (p.header.command() == 29 || p.header.command() == 37) ? reinterpret_cast<const _ALLOBJECTDELETED*>(p.payload)
                                                         : nullptr;
    out.text = p.At<uint8_t>(from);
    out.size = p.size - from;
    return true;
}

void ReadNameSpace(const Payload& p, NameSpaceAnswer& out)
{
    out = NameSpaceAnswer{};
    constexpr uint64_t kHead = kNavigEcho + kNameBlockSize;
    constexpr uint64_t kNode = sizeof(_NS_CONFIG_NODE_EX_UTF8);
    if (p.size <= kHead - 1)
        return;
    out.echo = reinterpret_cast<const _NavigIdGUID*>(p.payload);
    out.name = p.At<uint8_t>(kNavigEcho);
    const RecordRun nodes = RecordsAfter(p, kHead, kNode);
    out.nodes = reinterpret_cast<const _NS_CONFIG_NODE_EX_UTF8*>(nodes.first);
    out.count = ClampCount(nodes.count);
}

bool ReadOpenAnswer(const Payload& p, OpenAnswer& out)
{
    if (!p.Has(0, kOpenStatusEnd))
        return false;
    std::memcpy(&out.echo, p.payload, sizeof out.echo);
    out.status = p.U32(kOpenEcho);
    out.tooLong = kPacketHeaderSize + p.size > kOpenAnswerMaxMessage;
    out.objectGuid = _GUID{};
    // Must come before the copy below, whose buffer is sized for a message of at most 127 bytes.
    // It also skips the mode check.
    if (out.tooLong)
        return true;
    if (out.echo.mode > 1)
        return false;
    // The GUID text need not end with a NUL: copy it bounded first.
    char text[kOpenAnswerMaxMessage + 1] = {};
    std::memcpy(text, p.At<uint8_t>(kOpenStatusEnd), p.size - kOpenStatusEnd);
    out.objectGuid = Str2Uuid(text);
    return true;
}

bool ReadAddressAnswer(const Payload& p, ObjectAddress& out) { return p.Copy(0, out); }

// Unlisted commands such as 12 are refused, while the default branch admits 30 to 36 with at least
// the 28-byte echo. The group ending in 40 takes an added-object record alone or with one
// controller property record, and no length between.
bool ObjectAnswerLengthFits(unsigned command, uint64_t length)
{
    switch (command) {
    case 5: return length >= kOpenStatusEnd;
    case 6:
    case 7:
    case 8:
    case 11: return length >= sizeof(ObjectAddress);
    case 13: return length == sizeof(_OBJECTCHANGED_UTF8);
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 23:
    case 40: return length == sizeof(_OBJECTADDED_UTF8) || length == sizeof(_OBJECTADDED_UTF8) + sizeof(_CTRL_PROPERTY_UTF8);
    case 15:
    case 24: return length == sizeof(_OBJECTDELETED_UTF8);
    case 41:
    case 42: return length == sizeof(_OBJECTADDED_UTF8) + kCocPropertyBytes + 8;
    default: return command >= 30 && command <= 36 && length >= kNavigEcho;
    }
}

// A whole answer of any other size still succeeds, with a null state; false means that the header
// and the received length disagree.
bool ReadReleaseAnswer(const Payload& p, const _OBJECTSTATE_UTF8** state)
{
    if (!Whole(p))
        return false;
    *state = p.size == kStateSize ? reinterpret_cast<const _OBJECTSTATE_UTF8*>(p.payload) : nullptr;
    return true;
}

bool ReadStates(const Payload& p, const _OBJECTSTATE_UTF8** first, unsigned* count)
{
    if (!Whole(p))
        return false;
    // A partial last record is not counted; an empty payload succeeds with a null pointer and
    // count 0.
    const uint64_t n = p.size / kStateSize;
    *first = n > 0 ? reinterpret_cast<const _OBJECTSTATE_UTF8*>(p.payload) : nullptr;
    *count = n > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(n);
    return true;
}

bool ReadAddressList(const Payload& p, AddressListAnswer& out)
{
    out = AddressListAnswer{};
    if (!p.Has(0, kNavigEcho))
        return false;
    out.echo = reinterpret_cast<const _NavigIdGUID*>(p.payload);
    if (p.size > kNavigEcho) {
        out.text = p.At<uint8_t>(kNavigEcho);
        const uint64_t n = p.size - kNavigEcho;
        out.size = n > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(n);
    }
    return true;
}

bool ReadParams(const Payload& p, const _NavigIdGUID** echo, const _CFGSET_PARAMS** params)
{
    // Only the echo is required; a short parameter block gives null params and still returns true.
    if (!p.Has(0, kNavigEcho))
        return false;
    *echo = reinterpret_cast<const _NavigIdGUID*>(p.payload);
    *params = p.Has(kNavigEcho, sizeof(_CFGSET_PARAMS)) ? reinterpret_cast<const _CFGSET_PARAMS*>(p.At<uint8_t>(kNavigEcho))
                                                          : nullptr;
    return true;
}

bool ReadDevices(const Payload& p, DevicesAnswer& out)
{
    out = DevicesAnswer{};
    if (p.header.group() != 1 || p.header.command() != 36 || !p.Has(0, kNavigEcho))
        return false;
    out.echo = reinterpret_cast<const _NavigIdGUID*>(p.payload);
    if (!p.Has(0, kDevicesHead))
        return true;
    out.name = reinterpret_cast<const _ConfigNameCSUTF8*>(p.At<uint8_t>(kNavigEcho));
    const RecordRun nodes = RecordsAfter(p, kDevicesHead, sizeof(_NS_DEVICE_NODE_UTF8));
    out.nodes = reinterpret_cast<const _NS_DEVICE_NODE_UTF8*>(nodes.first);
    out.count = ClampCount(nodes.count);
    return true;
}

bool ReadAbonents(const Payload& p, AbonentsAnswer& out)
{
    out = AbonentsAnswer{};
    if (!Whole(p) || !p.Has(0, kAbonentsHead))
        return false;
    out.result = p.U32(0);
    out.selector = p.U32(offsetof(AbonentsRequest, selector));
    const RecordRun present = RecordsAfter(p, kAbonentsHead, sizeof(_ABONENT_INFO_UTF8));
    const uint64_t claimed = p.U32(offsetof(AbonentsRequest, count));
    out.count = static_cast<unsigned>(claimed < present.count ? claimed : present.count);
    out.records = reinterpret_cast<const _ABONENT_INFO_UTF8*>(present.first);
    return true;
}

}  // namespace editor
}  // namespace mirel
