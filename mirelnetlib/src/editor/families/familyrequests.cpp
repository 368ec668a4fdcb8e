/*
 * Turns one request row and the caller's arguments into a finished message, or a refusal that says
 * why nothing may be sent. The row's word rules are resolved first and its argument checks run
 * before any payload byte is written. The payload is then appended behind 24 reserved bytes, and
 * the header is encoded into them last, once the length is known. The helpers keep no state, so
 * the result depends on the row, the context and the arguments alone.
 */
#include "familyrequests.h"

#include <cstring>

namespace mirel {
namespace families {

namespace {

constexpr unsigned kObjectGroup = 1;
constexpr uint64_t kMaxPayload = INT32_MAX;
constexpr size_t kExtensionMax = 7;  // '.' and up to 6 characters, then the NUL
constexpr uint32_t kRadioPublicKind = 3;
constexpr uint32_t kKindMask = 0xF;
constexpr uint32_t kSoundKinds = 2, kSoundIndexMax = 18;

// Turns a word rule into its value in one pass, so an argument that happens to equal a marker goes
// out as given. kAbsent and kTextLen come back unchanged; callers test for them first.
uint32_t Resolve(uint32_t rule, uint32_t arg, const RequestArgs& a)
{
    switch (rule) {
    case kArg: return arg;
    case kN: return a.n;
    case kN2: return a.n2;
    default: return rule;
    }
}

// A list of NUL-terminated names: ends with a NUL and holds exactly count.
bool NamesFit(const void* data, uint64_t bytes, uint64_t count)
{
    if (!data || bytes == 0)
        return true;  // no list: the count goes alone
    const auto* p = static_cast<const uint8_t*>(data);
    if (p[bytes - 1] != 0)
        return false;
    // Every NUL ends an entry, so empty names count too: the bytes 'a', 0, 'b', 0 hold two names,
    // and 'a', 0, 0 also two.
    uint64_t nuls = 0;
    for (uint64_t i = 0; i < bytes; ++i)
        nuls += p[i] == 0;
    return nuls == count;
}

void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    // Shifting fixes the little-endian wire order whatever the host's byte order.
    const uint8_t b[4] = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
    v.insert(v.end(), b, b + 4);
}
void PutBytes(std::vector<uint8_t>& v, const void* p, uint64_t n)
{
    if (p && n) {
        const auto* b = static_cast<const uint8_t*>(p);
        v.insert(v.end(), b, b + n);
    }
}
void PutGuid(std::vector<uint8_t>& v, const _GUID& g) { PutBytes(v, &g, sizeof g); }

}  // namespace

Refusal BuildRequest(const RequestRow& row, const FrameContext& ctx, const RequestArgs& a, Request* out)
{
    Request q;
    if (row.body == Body::None) {
        q.send = false;
        *out = std::move(q);
        return Refusal::None;
    }
    // Typed records must be the row's: a method handing another record would
    // send bytes of the wrong size.
    if ((a.unit && a.unit != row.rec) || (a.unit2 && a.unit2 != row.rec2))
        return Refusal::Shape;
    const uint32_t objType = Resolve(row.objType, a.objType, a);
    const uint32_t part = Resolve(row.part, a.part, a);
    // The test against 32 comes first because shifting a 32-bit mask that far is undefined. With
    // kWSSaveParts, part 22 passes and part 23 is refused.
    if (row.allowedParts && (part >= 32 || !((row.allowedParts >> part) & 1u)))
        return Refusal::Part;
    const uint32_t value = Resolve(row.value, a.value, a);
    const uint32_t last = Resolve(row.last, a.last, a);
    if ((row.refuse & kSoundSelector) && (value >= kSoundKinds || last > kSoundIndexMax))
        return Refusal::Selector;
    // Only the low four bits of the open object's id count: 0x53 passes, 0x54 is refused.
    if ((row.refuse & kRadioPublic) && (ctx.openObjId & kKindMask) != kRadioPublicKind)
        return Refusal::NotRadioPublic;
    if ((row.refuse & kText240) && uint64_t(a.text.size()) + 1 > kTextFieldSize)
        return Refusal::TextTooLong;
    // These flags refuse a null pointer even when its byte count is zero, a case the later check
    // on missing records lets through.
    if (((row.refuse & kNeedData) && !a.data) || ((row.refuse & kNeedData2) && !a.data2))
        return Refusal::NullData;

    std::vector<uint8_t>& m = q.message;
    m.resize(kPacketHeaderSize);
    switch (row.body) {
    case Body::Open: {
        const uint32_t mode = Resolve(row.mode, a.mode, a);
        if (mode > 1)
            return Refusal::Mode;
        PutU32(m, ctx.projectId);
        PutU32(m, ctx.setId);
        PutGuid(m, ctx.configGuid);
        PutU32(m, objType);
        PutU32(m, Resolve(row.objId, a.number, a));
        PutU32(m, mode);
        PutU32(m, Resolve(row.extra, a.extra, a));
        break;
    }
    case Body::Address:
    case Body::Save:
    case Body::CocSave:
    case Body::File:
        // Two GUIDs and four words make the 48-byte address. A file request stops after 40 bytes,
        // and its extension field takes the place of value and last.
        PutGuid(m, ctx.configGuid);
        PutGuid(m, a.objectGuid);
        PutU32(m, objType);
        PutU32(m, part);
        if (row.body != Body::File) {
            PutU32(m, value);
            PutU32(m, last);
        }
        break;
    case Body::None: break;
    }

    if (row.body == Body::File) {
        const char* ext = a.extension;
        size_t len = 0;
        // The scan stops at 8 at the latest, one past the limit, so an overlong string is
        // recognised without being read to its end.
        while (ext && len <= kExtensionMax && ext[len])
            ++len;
        // The server makes a file name of it: the one extension check.
        if (!IsFolderExtension(ext, len))
            return Refusal::Extension;
        uint8_t field[kExtensionField] = {};
        std::memcpy(field, ext, len);
        PutBytes(m, field, sizeof field);
    } else if (row.body == Body::Save) {
        const uint64_t n = row.n == kN ? a.n : row.n;
        // Both factors are 32-bit values widened to 64, so the product cannot wrap. Three
        // arrangement records give 3 * 1080 = 3240 bytes.
        uint64_t bytes1 = n * row.rec;
        const uint64_t n2 = row.n2 == kN2 ? a.n2 : row.n2;
        uint64_t bytes2 = n2 * row.rec2;
        if (row.missing == Missing::Refused) {
            // A record missing where bytes are due would send less than the
            // address's counts promise.
            if ((!a.data && bytes1) || (!a.data2 && bytes2))
                return Refusal::NullData;
        } else {
            // Lists the server reads by what the length says arrived: a
            // missing one is left out and the counts still go.
            if (!a.data)
                bytes1 = 0;
            // Under LeftOutWithFirst a first list with a count of zero also drops the second, not
            // just a null one.
            if (!a.data2 || (row.missing == Missing::LeftOutWithFirst && bytes1 == 0))
                bytes2 = 0;
        }
        uint64_t lead = 0;
        if (row.lead == kTextLen)
            lead = uint64_t(a.text.size()) + 1;
        else if (row.lead != kAbsent)
            lead = Resolve(row.lead, a.word, a);
        if (lead > UINT32_MAX)
            return Refusal::TooLarge;
        if ((row.refuse & kNames1) && !NamesFit(a.data, bytes1, lead))
            return Refusal::NameList;
        // The second list needs one name for each unit of the first, hence n and not n2.
        if ((row.refuse & kNames2) && !NamesFit(a.data2, bytes2, n))
            return Refusal::NameList;
        // A PhoneLibSendProperty text of 5 bytes gives 48 + 4 + 6 = 58, with 6 as the lead word.
        const uint64_t payload = kAddressSize + (row.lead != kAbsent ? 4 : 0) + bytes1 +
                                 (row.mid != kAbsent ? 4 : 0) + bytes2 +
                                 (row.text ? uint64_t(a.text.size()) + 1 : 0);
        if (payload > kMaxPayload)
            return Refusal::TooLarge;
        m.reserve(kPacketHeaderSize + payload);
        if (row.lead != kAbsent)
            PutU32(m, static_cast<uint32_t>(lead));
        PutBytes(m, a.data, bytes1);
        if (row.mid != kAbsent)
            PutU32(m, a.n2);
        PutBytes(m, a.data2, bytes2);
        if (row.text) {
            PutBytes(m, a.text.data(), a.text.size());
            m.push_back(0);
        }
    } else if (row.body == Body::CocSave) {
        if (a.text.size() > UINT32_MAX || a.text2.size() > UINT32_MAX)
            return Refusal::TooLarge;
        // Reads a fixed 4100 bytes whatever a.n says, so the caller's buffer must hold that many.
        PutBytes(m, a.data, kCocPropertyBytes);
        m.resize(m.size() + row.pad, 0);
        PutU32(m, static_cast<uint32_t>(a.text.size()));
        PutU32(m, static_cast<uint32_t>(a.text2.size()));
        // The texts stay out of the message and its length; the two counts just written tell where
        // the first ends and the second begins.
        q.trailer.assign(a.text.data(), a.text.size());
        q.trailer.append(a.text2.data(), a.text2.size());
    }

    q.header.magic = kMagicEditorServer;
    q.header.setGroupCommand(kObjectGroup, row.command);
    // The cast cannot overflow: a save was checked against INT32_MAX above, and the other bodies
    // have small fixed sizes.
    q.header.length = static_cast<int32_t>(m.size() - kPacketHeaderSize);
    q.header.param = row.paramFromArgs ? a.requestId : 0;
    q.header.encode(m.data());
    *out = std::move(q);
    return Refusal::None;
}

}  // namespace families
}  // namespace mirel
