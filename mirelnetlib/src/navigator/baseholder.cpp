/*
 * Parses and builds node records, lines of bracketed fields that hold a numeric id, three texts
 * and an optional slot number. Reading rests on one key search and two field readers, one for
 * numbers and one for text; each hands back the position after the closing delimiter, where the
 * search for the next field starts. The two ProcGetParam functions offer the same readers for C
 * strings with a caller-chosen key. A separate pair of functions turns bytes into hex digits and
 * back. Nothing here keeps state between calls, and malformed input is answered with false instead
 * of an exception.
 */
#include "baseholder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

BaseHolder::~BaseHolder() = default;

namespace {

// A record without its terminating NUL; nothing at or beyond size is read.
struct Text {
    const char* data;
    size_t size;
};

// The number of a numeric field must end within this many characters of the
// field's start.
constexpr size_t kNumberWindow = 255;

// The characters that end a field value; a table, as the value scans are the
// inner loop of every tree parse.
constexpr std::array<bool, 256> kDelimiters = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'[', ']', '(', ')'})
        table[c] = true;
    return table;
}();

bool IsDelimiter(char c)
{
    // The cast matters for UTF-8 text: where char is signed, bytes from 0x80 up would otherwise be
    // negative indexes.
    return kDelimiters[static_cast<unsigned char>(c)];
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Position right after key, searched from start and below bound; a line feed
// met while looking fails the search.
bool FindKey(Text text, size_t bound, std::string_view key, size_t start, size_t* valueStart)
{
    if (start >= bound)
        return false;
    // The bound limits only where the key starts; its remaining characters may lie beyond it.
    for (size_t p = start; p < bound && p < text.size; ++p) {
        size_t k = 0;
        while (k < key.size() && p + k < text.size && text.data[p + k] == key[k])
            ++k;
        if (k == key.size()) {
            *valueStart = p + k;
            return true;
        }
        // The character tested is the one where the comparison stopped, so a line feed inside a
        // partly matched key ends the search too.
        if (p + k < text.size && text.data[p + k] == '\n')
            return false;
    }
    return false;
}

// Finds the delimiter first and parses the digits after that. In "[        42]" the value starts
// at 1 and the delimiter is at 11, so the result is 42 with next at 12. Characters between the
// digits and the delimiter are ignored: "[12ab]" gives 12. On failure next and value keep their
// old contents.
bool ReadNumber(Text text, size_t bound, std::string_view key, size_t start, size_t* next, uint32_t* value)
{
    size_t v = 0;
    if (!FindKey(text, bound, key, start, &v))
        return false;

    const size_t windowEnd = std::min(text.size, v + kNumberWindow);
    size_t end = v;
    while (end < windowEnd && !IsDelimiter(text.data[end]))
        ++end;
    // Also taken when the text ends before a delimiter, so a cut-off number is refused instead of
    // being read short.
    if (end == windowEnd)
        return false;

    // The number itself, as "%u" reads it; it can only lie before the
    // delimiter because none of its characters is one.
    size_t i = v;
    while (i < end && IsSpace(text.data[i]))
        ++i;
    bool negative = false;
    if (i < end && (text.data[i] == '+' || text.data[i] == '-')) {
        negative = text.data[i] == '-';
        ++i;
    }
    if (i >= end || !IsDigit(text.data[i]))
        return false;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < end && IsDigit(text.data[i]); ++i) {
        // Once past 32 bits the magnitude stops growing, so the 64-bit sum cannot wrap however
        // many digits follow.
        if (!overflow) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(text.data[i] - '0');
            overflow = magnitude > UINT32_MAX;
        }
    }

    // Overflow is decided before the sign, so a too large negative number also becomes UINT32_MAX.
    // A negative number in range wraps: "-1" gives 4294967295.
    if (overflow)
        *value = UINT32_MAX;
    else if (negative)
        *value = 0u - static_cast<uint32_t>(magnitude);
    else
        *value = static_cast<uint32_t>(magnitude);
    *next = end + 1;
    return true;
}

// The text field after key: [*begin, *end) up to its delimiter, which must
// lie below bound.
bool FindTextField(Text text, size_t bound, std::string_view key, size_t start, size_t* next, size_t* begin,
                   size_t* end)
{
    size_t v = 0;
    if (!FindKey(text, bound, key, start, &v))
        return false;
    if (v == bound)
        return false;
    const size_t limit = std::min(text.size, bound);
    size_t e = v;
    while (e < limit && !IsDelimiter(text.data[e]))
        ++e;
    // No delimiter before the limit means the field is cut off, even if the text itself simply
    // ended there.
    if (e == limit)
        return false;
    *begin = v;
    *end = e;
    *next = e + 1;
    return true;
}

}  // namespace

bool ProcGetParamInt2(const char* text, unsigned bound, const char* key, unsigned start, unsigned* next,
                      unsigned* value)
{
    if (text == nullptr || key == nullptr)
        return false;
    const std::string_view k(key);
    // Nothing beyond the key's window and the number's window is ever looked at.
    const size_t reach = size_t{bound} + k.size() + kNumberWindow;
    // strnlen stops at the first NUL or at reach, so a text without a NUL must have at least reach
    // readable bytes.
    const Text t{text, strnlen(text, reach)};
    size_t n = 0;
    uint32_t v = 0;
    if (!ReadNumber(t, bound, k, start, &n, &v))
        return false;
    // Both outputs are optional and are written only on success.
    if (next != nullptr)
        *next = static_cast<unsigned>(n);
    if (value != nullptr)
        *value = v;
    return true;
}

bool ProcGetParamStringUTF8(const char* text, unsigned bound, const char* key, unsigned start, unsigned* next,
                            std::string& value)
{
    if (text == nullptr || key == nullptr)
        return false;
    const std::string_view k(key);
    const Text t{text, strnlen(text, size_t{bound} + k.size())};
    size_t n = 0, begin = 0, end = 0;
    if (!FindTextField(t, bound, k, start, &n, &begin, &end))
        return false;
    // The field is appended, so a caller that wants only this field must pass an empty string.
    value.append(text + begin, end - begin);
    if (next != nullptr)
        *next = static_cast<unsigned>(n);
    return true;
}

std::string ProcPackCharToHex(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // High half first: 'K' (0x4B) becomes "4B".
        hex[2 * i] = kDigits[byte >> 4];
        hex[2 * i + 1] = kDigits[byte & 0x0F];
    }
    return hex;
}

namespace {

unsigned HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    // A character that is no hex digit counts as 0 and is not reported.
    return 0;
}

}  // namespace

// Takes digits in pairs. Pairs worth zero are dropped, so a NUL byte does not survive packing and
// unpacking, and an odd last digit is ignored: "41004" gives "A".
std::string ProcUnPackHexToChar(std::string_view hex)
{
    std::string text;
    text.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const unsigned byte = HexDigitValue(hex[i]) * 16 + HexDigitValue(hex[i + 1]);
        if (byte != 0)
            text.push_back(static_cast<char>(byte));
    }
    return text;
}

NodeRecordFields::NodeRecordFields(uint32_t id_, std::string_view desc, std::string_view descEx,
                                   std::string_view guid, uint32_t slot_)
    : id(id_), slot(slot_)
{
    setTexts(desc, descEx, guid);
}

// Keeps the three texts back to back in one string, with two end offsets to tell them apart: "ab",
// "c", "xyz" are stored as "abcxyz" with ends 2 and 3. The arguments must not view this object's
// own texts, since those are cleared before the copy.
void NodeRecordFields::setTexts(std::string_view desc, std::string_view descEx, std::string_view guid)
{
    m_texts.clear();
    m_texts.reserve(desc.size() + descEx.size() + guid.size());
    m_texts.append(desc).append(descEx).append(guid);
    m_descEnd = static_cast<uint32_t>(desc.size());
    m_descExEnd = static_cast<uint32_t>(desc.size() + descEx.size());
}

bool ReadNodeRecord(std::string_view record, const NodeRecordBounds& bounds, NodeRecordFields* fields)
{
    // The record ends at its first NUL, as a C text would.
    const size_t nul = record.find('\0');
    const Text text{record.data(), nul == std::string_view::npos ? record.size() : nul};
    constexpr std::string_view kKey = "[";

    // The slot keeps the failure mark when bounds.slot is 0 and the field is therefore not read.
    uint32_t id = 0, slot = kNodeFailureMark;
    size_t next = 0;
    size_t begin[3] = {}, end[3] = {};
    // The order is fixed: each reader starts at the next left by the one before, and the first
    // failure skips the rest. The bounds are offsets from the start of the record, not field
    // lengths.
    bool ok = ReadNumber(text, bounds.id, kKey, 0, &next, &id) &&
              FindTextField(text, bounds.desc, kKey, next, &next, &begin[0], &end[0]) &&
              FindTextField(text, bounds.descEx, kKey, next, &next, &begin[1], &end[1]) &&
              FindTextField(text, bounds.guid, kKey, next, &next, &begin[2], &end[2]);
    if (ok && bounds.slot != 0)
        ok = ReadNumber(text, bounds.slot, kKey, next, &next, &slot);

    // A failed read overwrites all fields, so no values of an earlier record or of a half-read one
    // remain.
    if (!ok) {
        fields->id = kNodeFailureMark;
        fields->slot = kNodeFailureMark;
        fields->setTexts({}, {}, {});
        return false;
    }
    // The positions were found in text, which starts where record does, so they fit record
    // unchanged.
    const auto field = [&](int i) { return record.substr(begin[i], end[i] - begin[i]); };
    fields->id = id;
    fields->slot = slot;
    fields->setTexts(field(0), field(1), field(2));
    return true;
}

std::string WriteNodeRecord(const NodeRecordFields& fields, bool withSlot)
{
    char number[16];
    std::string record;
    // 12 for the padded id with its brackets, 6 for three bracket pairs, and 12 for the longest
    // slot field.
    record.reserve(12 + 6 + fields.desc().size() + fields.descEx().size() + fields.guid().size() + 12);
    // The padding to ten characters makes the id field 12 long for every 32-bit value, so the
    // first text's bracket always sits at offset 12. ReadNumber skips the spaces.
    std::snprintf(number, sizeof number, "[%10u]", static_cast<unsigned>(fields.id));
    record += number;
    for (const std::string_view text : {fields.desc(), fields.descEx(), fields.guid()}) {
        record += '[';
        // Texts go in unescaped; one holding a bracket or parenthesis would end at that character
        // when read back.
        record += text;
        record += ']';
    }
    if (withSlot) {
        std::snprintf(number, sizeof number, "[%u]", static_cast<unsigned>(fields.slot));
        record += number;
    }
    return record;
}
