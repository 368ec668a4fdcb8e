#include "types.h"

#include <cstdio>
#include <cstring>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `digits` hex digits at text; false when any is missing.
// text has at least `digits` characters (the caller checked the length).
bool ReadHex(const char* text, int digits, uint64_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int v = HexValue(text[i]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<uint64_t>(v);
    }
    return true;
}

void PutLE(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

}  // namespace

_GUID Str2Uuid(const char* text)
{
    _GUID zero{};
    if (!text) return zero;

    // Look at no more than the longest valid form plus one character, so a
    // short text is never read past its NUL and an overlong one is refused.
    const size_t length = strnlen(text, kUuidTextLength + 1);
    const bool braced = length > 0 && text[0] == '{';
    if (length != (braced ? kUuidTextLength : kUuidTextLength - 2)) return zero;
    const char* p = braced ? text + 1 : text;

    // Group widths in hex digits; a '-' follows every group but the last.
    static const int kGroups[] = {8, 4, 4, 4, 12};
    uint64_t values[5];
    for (int g = 0; g < 5; ++g) {
        if (!ReadHex(p, kGroups[g], values[g])) return zero;
        p += kGroups[g];
        if (g < 4 && *p++ != '-') return zero;
    }
    if (braced && *p != '}') return zero;

    _GUID result;
    result.Data1 = static_cast<uint32_t>(values[0]);
    result.Data2 = static_cast<uint16_t>(values[1]);
    result.Data3 = static_cast<uint16_t>(values[2]);
    result.Data4[0] = static_cast<uint8_t>(values[3] >> 8);
    result.Data4[1] = static_cast<uint8_t>(values[3]);
    for (int i = 0; i < 6; ++i) result.Data4[2 + i] = static_cast<uint8_t>(values[4] >> (8 * (5 - i)));
    return result;
}

char* UuidToString(const _GUID& g, char* out)
{
    std::snprintf(out, kUuidTextBufferSize, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3),
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return out;
}

std::string UuidToStdString(const _GUID& g)
{
    char text[kUuidTextBufferSize];
    return UuidToString(g, text);
}

int uuid_is_null(_GUID g)
{
    static const _GUID zero{};
    return std::memcmp(&g, &zero, sizeof g) == 0 ? 1 : 0;
}

void uuid_copy(_GUID* dst, const _GUID* src)
{
    std::memcpy(dst, src, sizeof *dst);
}

bool uuid_is_equal(const _GUID* a, const _GUID* b)
{
    return std::memcmp(a, b, sizeof *a) == 0;
}

void PacketHeader::encode(uint8_t* out) const
{
    PutLE(out + 0, magic, 2);
    PutLE(out + 2, groupCommand, 2);
    PutLE(out + 4, status, 4);
    PutLE(out + 8, static_cast<uint32_t>(length), 4);
    PutLE(out + 12, reserved, 4);
    PutLE(out + 16, param, 8);
}

PacketHeader PacketHeader::decode(const uint8_t* in)
{
    PacketHeader h;
    h.magic = static_cast<uint16_t>(GetLE(in + 0, 2));
    h.groupCommand = static_cast<uint16_t>(GetLE(in + 2, 2));
    h.status = static_cast<uint32_t>(GetLE(in + 4, 4));
    h.length = static_cast<int32_t>(static_cast<uint32_t>(GetLE(in + 8, 4)));
    h.reserved = static_cast<uint32_t>(GetLE(in + 12, 4));
    h.param = GetLE(in + 16, 8);
    return h;
}

size_t WriteTextField(void* field, std::string_view text)
{
    auto* out = static_cast<char*>(field);
    std::memset(out, 0, kTextFieldSize);
    size_t n = text.size();
    if (n > kTextFieldSize) {
        n = kTextFieldSize;
        // Step back over continuation bytes (10xxxxxx) so that the cut falls
        // before the lead byte of the character that does not fit whole. A
        // UTF-8 character has at most three of them; text that is not UTF-8
        // is cut at the byte count.
        size_t cut = n;
        while (cut > n - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) n = cut;
    }
    if (n) std::memcpy(out, text.data(), n);
    return n;
}

size_t WriteTextField(void* field, const char* text)
{
    return WriteTextField(field, text ? std::string_view(text) : std::string_view());
}

std::string ReadTextField(const void* field)
{
    const auto* in = static_cast<const char*>(field);
    const void* nul = std::memchr(in, 0, kTextFieldSize);
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - in) : kTextFieldSize;
    return std::string(in, n);
}

bool IsFolderExtension(const char* text, size_t n)
{
    if (!text || n == 0 || n >= kExtensionFieldSize || text[0] != '.')
        return false;
    for (size_t i = 1; i < n; ++i)
        if (text[i] == '/' || text[i] == '\\' || (text[i] == '.' && text[i - 1] == '.'))
            return false;
    return true;
}
