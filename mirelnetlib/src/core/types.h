// Wire-level basics shared by every protocol client: the 24-byte packet
// header, the 16-byte GUID and its text form, and the fixed 240-byte text
// fields of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Records are sent as packed structs, byte for byte, so the host must be
// little-endian like the wire.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire format is little-endian");

// ---------------------------------------------------------------------------
// GUID

#if defined(_WIN32)
// The system's own GUID record under its own guard, so this header and the
// system's (or Qt's) may come in either order. Its Data1 is a 32-bit long.
#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
    unsigned long Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
} GUID;
#endif
#else
#pragma pack(push, 1)
struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#pragma pack(pop)
#endif
static_assert(sizeof(_GUID) == 16, "a GUID is 16 bytes on the wire");

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" plus the terminating NUL.
constexpr size_t kUuidTextLength = 38;
constexpr size_t kUuidTextBufferSize = kUuidTextLength + 1;

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", optionally in braces, hex
// digits of either case at every digit position and nothing else. Anything
// else, and a null text, gives the all-zero GUID (test it with uuid_is_null).
_GUID Str2Uuid(const char* text);

// Writes the lower-case brace form (38 characters and a NUL) into out, which
// must hold kUuidTextBufferSize bytes, and returns out.
char* UuidToString(const _GUID& g, char* out);
// The same text as a string.
std::string UuidToStdString(const _GUID& g);

// 1 when all 16 bytes are zero, else 0.
int uuid_is_null(_GUID g);
void uuid_copy(_GUID* dst, const _GUID* src);
bool uuid_is_equal(const _GUID* a, const _GUID* b);

// ---------------------------------------------------------------------------
// Packet header

constexpr size_t kPacketHeaderSize = 24;

constexpr uint16_t kMagicAdminServer = 0xAA07;
constexpr uint16_t kMagicEditorServer = 0xAA05;
constexpr uint16_t kMagicConsoleServer = 0xAA06;

constexpr unsigned kGroupBits = 5;
constexpr uint16_t kGroupMask = 0x1F;      // groups 0..31
constexpr uint16_t kCommandMax = 0x7FF;    // commands 0..2047

constexpr uint16_t MakeGroupCommand(unsigned group, unsigned command)
{
    return static_cast<uint16_t>((group & kGroupMask) | ((command & kCommandMax) << kGroupBits));
}

// Well-known messages.
constexpr uint16_t kGroupCommandShutdown = MakeGroupCommand(3, 1);        // 0x0023, both ways
constexpr uint16_t kGroupCommandAdminKeepAlive = MakeGroupCommand(3, 4);  // 0x0083
constexpr uint16_t kGroupCommandLogin = MakeGroupCommand(5, 0);           // all three roles

// The header in host form. encode/decode convert to and from the 24 wire
// bytes explicitly, field by field.
struct PacketHeader {
    uint16_t magic = 0;
    uint16_t groupCommand = 0;  // bits 0-4 group, bits 5-15 command
    uint32_t status = 0;        // 0 in requests; the server's result in replies
    int32_t length = 0;         // payload bytes after the header; <= 0 means none
    uint32_t reserved = 0;      // sent as 0, ignored on receipt
    uint64_t param = 0;         // echoed by the server

    unsigned group() const { return groupCommand & kGroupMask; }
    unsigned command() const { return groupCommand >> kGroupBits; }
    void setGroupCommand(unsigned group, unsigned command) { groupCommand = MakeGroupCommand(group, command); }

    // Payload length as an unsigned count: 0 for a zero or negative length.
    uint32_t payloadLength() const { return length > 0 ? static_cast<uint32_t>(length) : 0u; }

    // Writes exactly kPacketHeaderSize bytes to out.
    void encode(uint8_t* out) const;
    // Reads exactly kPacketHeaderSize bytes from in.
    static PacketHeader decode(const uint8_t* in);
};

// ---------------------------------------------------------------------------
// Text fields: char[240] of UTF-8 inside records. The field is zero-filled
// and receives at most 240 bytes; a text that fills it has no NUL. Every
// record writes and reads its text fields through this pair, so nothing ever
// runs strlen off the end of a field.

constexpr size_t kTextFieldSize = 240;

// Zero-fills the kTextFieldSize bytes at field and copies text into it. A text
// longer than the field is cut at the last whole UTF-8 character that fits.
// Returns the number of bytes stored.
size_t WriteTextField(void* field, std::string_view text);
// A null text is stored as an empty one.
size_t WriteTextField(void* field, const char* text);

// Reads at most kTextFieldSize bytes at field, up to the first NUL. Bytes are
// returned as they are: a field written by someone else may end inside a
// UTF-8 sequence.
std::string ReadTextField(const void* field);

template <typename Text>
inline size_t WriteTextField(char (&field)[kTextFieldSize], const Text& text)
{
    return WriteTextField(static_cast<void*>(field), text);
}
inline std::string ReadTextField(const char (&field)[kTextFieldSize])
{
    return ReadTextField(static_cast<const void*>(field));
}

// ---------------------------------------------------------------------------
// File extensions: an eight-byte field of a request whose file is named
// "config" plus the extension, inside a folder (the client's when it sends
// the file, the server's when it writes it).
constexpr size_t kExtensionFieldSize = 8;
// Whether text[0..n) may be such an extension: '.', then at most six
// characters; no separator ('/' or '\\') and no "..", so the name stays
// inside its folder. The one check for every role and both directions.
bool IsFolderExtension(const char* text, size_t n);
