// Packet header, GUID text and the 240-byte text fields.
#include "types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Packet header

TEST(PacketHeader, ShutdownEncodesToGoldenBytes)
{
    PacketHeader h;
    h.magic = kMagicAdminServer;
    // The group sits in the low 5 bits and the command above them: 1 * 32 + 3 = 35 = 0x23, which
    // goes out low byte first as 0x23, 0x00.
    h.setGroupCommand(3, 1);
    uint8_t out[kPacketHeaderSize];
    // Filled with a value that is not expected anywhere, so a byte that encode leaves unwritten
    // shows up in the comparison.
    std::memset(out, 0xEE, sizeof out);
    h.encode(out);
    // The initialiser leaves the remaining bytes zero, so the test also holds the fields that were
    // not set to zero.
    const uint8_t expected[kPacketHeaderSize] = {0x07, 0xAA, 0x23, 0x00};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
    EXPECT_EQ(kGroupCommandShutdown, h.groupCommand);
}

TEST(PacketHeader, EveryFieldAtItsOffsetLittleEndian)
{
    // Each field gets distinct bytes, so a swapped order or a wrong offset cannot cancel out:
    // magic at 0, group and command at 2, status at 4, length at 8, reserved at 12, param at 16,
    // 24 bytes in all.
    PacketHeader h;
    h.magic = kMagicConsoleServer;
    h.groupCommand = 0x0C20;
    h.status = 0x11223344;
    // Negative, to show that the sign survives the trip: -2 travels as FE FF FF FF and decodes to
    // -2 again, while payloadLength reports 0 for it.
    h.length = -2;
    h.reserved = 0xA1B2C3D4;
    h.param = 0x0102030405060708ull;
    uint8_t out[kPacketHeaderSize];
    h.encode(out);
    const uint8_t expected[kPacketHeaderSize] = {0x06, 0xAA, 0x20, 0x0C, 0x44, 0x33, 0x22, 0x11,
                                                 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1,
                                                 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));

    const PacketHeader back = PacketHeader::decode(out);
    EXPECT_EQ(h.magic, back.magic);
    EXPECT_EQ(h.groupCommand, back.groupCommand);
    EXPECT_EQ(h.status, back.status);
    EXPECT_EQ(-2, back.length);
    EXPECT_EQ(0u, back.payloadLength());
    EXPECT_EQ(h.reserved, back.reserved);
    EXPECT_EQ(h.param, back.param);
}

TEST(PacketHeader, GroupAndCommandSplit)
{
    // The 16 bits split into 5 for the group and 11 for the command. 0x0C20 is 3104 = 97 * 32 + 0,
    // so group 0 and command 97; 0xFFFF gives the largest pair, 31 and 2047.
    struct Case {
        uint16_t value;
        unsigned group, command;
    };
    const Case cases[] = {
        {0x0083, 3, 4}, {0x0C20, 0, 97}, {0x0023, 3, 1}, {0x0005, 5, 0}, {0xFFFF, 31, 2047}, {0x0000, 0, 0},
    };
    for (const Case& c : cases) {
        PacketHeader h;
        h.groupCommand = c.value;
        EXPECT_EQ(c.group, h.group()) << std::hex << c.value;
        EXPECT_EQ(c.command, h.command()) << std::hex << c.value;
        // The way back: joining the two parts must give the value they were taken from.
        EXPECT_EQ(c.value, MakeGroupCommand(c.group, c.command));
    }
    EXPECT_EQ(kGroupCommandAdminKeepAlive, 0x0083);
    EXPECT_EQ(kGroupCommandLogin, 0x0005);
}

TEST(PacketHeader, PayloadLengthIsNeverNegative)
{
    // Negative lengths count as no payload. A plain cast would turn -1 into 4294967295 and
    // INT32_MIN into 2147483648, and a reader would then wait for that many bytes.
    const struct {
        int32_t length;
        uint32_t payload;
    } cases[] = {{0, 0}, {1, 1}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0x7FFFFFFFu}};
    for (const auto& c : cases) {
        PacketHeader h;
        h.length = c.length;
        EXPECT_EQ(c.payload, h.payloadLength()) << c.length;
    }
}

// ---------------------------------------------------------------------------
// GUID text

const _GUID kSample = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// Parses from a heap copy of exactly the text's size, so that a read past
// the end shows under AddressSanitizer.
_GUID ParseExact(const std::string& text)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return Str2Uuid(copy.data());
}

TEST(GuidText, AcceptedForms)
{
    // Braces come as a pair or not at all, and the case of the digits may be mixed within one
    // text. All three must give the same GUID.
    const char* accepted[] = {
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
        "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
        "{0a1b2c3d-4E5F-6071-8293-a4B5c6D7e8F9}",
    };
    for (const char* text : accepted) {
        const _GUID g = ParseExact(text);
        EXPECT_TRUE(uuid_is_equal(&g, &kSample)) << text;
    }
}

TEST(GuidText, RejectedFormsGiveZero)
{
    const char* rejected[] = {
        "",
        "{",
        "{0A1B",
        "0A1B2C3D",
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // no closing brace
        "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",    // closing brace only
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} ",  // trailing blank
        "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 ",
        " 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // leading blank
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8}",     // last group of 10
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9AB}", // last group of 14
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}",   // not a hex digit
        "{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}",   // wrong separator
        "{0A1B2C3D-4E5F-6071-82934A4B5C6D7E8F9}",   // missing separator
        "{ A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",   // blank inside a group
        "{+A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",   // sign inside a group
        "{0x1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",   // 0x inside a group
        "{0A1B2C3D-0x5F-6071-8293-A4B5C6D7E8F9}",
        "{0A1B2C3D-4E5F-6071--293-A4B5C6D7E8F9}",
        "[0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9]",
    };
    // Failure is reported as the all-zero GUID and in no other way, so a caller cannot tell a
    // rejected text from one that spells out zeros.
    for (const char* text : rejected) EXPECT_EQ(1, uuid_is_null(ParseExact(text))) << '"' << text << '"';
    EXPECT_EQ(1, uuid_is_null(Str2Uuid(nullptr)));
}

TEST(GuidText, FormatsLowerCaseWithBracesAndRoundTrips)
{
    char out[kUuidTextBufferSize];
    // Without the fill, a terminator that UuidToString forgot could go unnoticed because a zero
    // happened to lie there.
    std::memset(out, 'x', sizeof out);
    // The function hands back the buffer it was given, so the call can be used as an expression.
    EXPECT_EQ(out, UuidToString(kSample, out));
    EXPECT_STREQ("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", out);
    EXPECT_EQ(kUuidTextLength, std::strlen(out));

    // All zeros checks that each group is padded to its full width; the all-ones value after it
    // checks the widest digits in every group on the way out and back.
    const _GUID zero{};
    EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", UuidToStdString(zero));
    const _GUID ones = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const _GUID back = Str2Uuid(UuidToStdString(ones).c_str());
    EXPECT_TRUE(uuid_is_equal(&back, &ones));
}

TEST(GuidText, NullCopyAndEquality)
{
    _GUID a{};
    EXPECT_EQ(1, uuid_is_null(a));
    _GUID b = kSample;
    EXPECT_EQ(0, uuid_is_null(b));
    // Only the last of the 16 bytes differs, so a comparison that stopped early would still call
    // the two equal.
    b.Data4[7] = 0;
    EXPECT_FALSE(uuid_is_equal(&b, &kSample));
    uuid_copy(&a, &kSample);
    EXPECT_TRUE(uuid_is_equal(&a, &kSample));
    a.Data4[7] ^= 1;
    EXPECT_FALSE(uuid_is_equal(&a, &kSample));
}

// ---------------------------------------------------------------------------
// Text fields

struct Field {
    // Holds text without a guaranteed terminator: a text of the full size uses every byte, so
    // readers must stop at the size as well as at a zero.
    char bytes[kTextFieldSize];
};

TEST(TextField, WriteCutsAtWholeCharacters)
{
    // These prefixes put the next character at a known distance from the end of the 240-byte
    // field, so each case decides whether it fits as a whole.
    const std::string a239(239, 'a');
    const std::string a238(238, 'a');
    const std::string a237(237, 'a');
    const std::string zhe = "\xD0\x96";          // Ж, 2 bytes
    const std::string euro = "\xE2\x82\xAC";     // €, 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // 𝄞, 4 bytes
    // A character that would cross the end is dropped whole: 239 + 2 bytes would end at 241, so
    // 239 are stored, while 238 + 2 end at 240 and stay. The run of 0x80 has no character start to
    // go back to, so it is cut at 240 and not emptied.
    const struct {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"empty", "", ""},
        {"short", "Конфигурация 1", "Конфигурация 1"},
        {"239 bytes", a239, a239},
        {"240 bytes fill the field", std::string(240, 'b'), std::string(240, 'b')},
        {"241 bytes cut to 240", std::string(241, 'c'), std::string(240, 'c')},
        {"2-byte char ends at 240", a238 + zhe, a238 + zhe},
        {"2-byte char across 240", a239 + zhe, a239},
        {"3-byte char across 240", a238 + euro, a238},
        {"3-byte char across 240 by one", a239 + euro, a239},
        {"4-byte char across 240", a237 + clef, a237},
        {"4-byte char ends at 240", std::string(236, 'a') + clef + "z", std::string(236, 'a') + clef},
        {"Cyrillic only, 121 letters", [] { std::string s; for (int i = 0; i < 121; ++i) s += "я"; return s; }(),
         [] { std::string s; for (int i = 0; i < 120; ++i) s += "я"; return s; }()},
        {"not UTF-8: cut at the byte count", std::string(300, '\x80'), std::string(240, '\x80')},
    };
    for (const auto& c : cases) {
        Field f;
        // The old content must not survive: what the text does not use is expected to be zero up
        // to the end of the field, and 0x5A makes a missed byte visible.
        std::memset(f.bytes, 0x5A, sizeof f.bytes);
        // The result counts the stored bytes after the cut, without the zero padding.
        const size_t n = WriteTextField(f.bytes, c.text);
        EXPECT_EQ(c.stored.size(), n) << c.name;
        EXPECT_EQ(0, std::memcmp(f.bytes, c.stored.data(), c.stored.size())) << c.name;
        // ASSERT stops at the first wrong byte; EXPECT could report up to 240 failures for one
        // case.
        for (size_t i = c.stored.size(); i < kTextFieldSize; ++i) ASSERT_EQ(0, f.bytes[i]) << c.name << " at " << i;
        EXPECT_EQ(c.stored, ReadTextField(f.bytes)) << c.name;
    }
}

TEST(TextField, NullTextIsEmpty)
{
    Field f;
    std::memset(f.bytes, 'q', sizeof f.bytes);
    // The cast selects the overload for a C string. Null counts as empty text, and the check of
    // the whole field below shows that all 240 bytes are cleared, not just the first.
    EXPECT_EQ(0u, WriteTextField(f.bytes, static_cast<const char*>(nullptr)));
    EXPECT_EQ(std::string(), ReadTextField(f.bytes));
    EXPECT_EQ(std::string(kTextFieldSize, '\0'), std::string(f.bytes, kTextFieldSize));
}

TEST(TextField, ReadStopsAtNulAndNeverPassesTheField)
{
    // The field is the last thing in a heap block of exactly its size, so a
    // read past it shows under AddressSanitizer.
    std::vector<char> block(kTextFieldSize, 'x');
    // No zero anywhere in the block, so the size alone has to end the read, after 240 characters.
    EXPECT_EQ(std::string(kTextFieldSize, 'x'), ReadTextField(block.data()));

    block[5] = '\0';
    EXPECT_EQ("xxxxx", ReadTextField(block.data()));

    block.assign(kTextFieldSize, '\0');
    EXPECT_EQ("", ReadTextField(block.data()));

    // A tail cut inside a UTF-8 sequence by another writer is taken as it is.
    block.assign(kTextFieldSize, 'a');
    block[kTextFieldSize - 1] = '\xD0';
    const std::string text = ReadTextField(block.data());
    EXPECT_EQ(kTextFieldSize, text.size());
    EXPECT_EQ('\xD0', text.back());
}

}  // namespace
