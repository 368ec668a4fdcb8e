// Records of the editor's object families (workstations, COCs and servers,
// controllers, digital gateways, directories, phone libraries and groups).
// Every record is a wire format: packed, little-endian, laid out as it
// travels. The client frames them by size and passes them on unread, so most
// are plain byte blocks; the static_asserts pin every size the requests and
// the answer rows rely on. Records whose layout the server alone knows are
// declared only: they are handed on by pointer, never sized by the client.
//
// The object frame's own records (open request, object address, the response
// every callback receives) and the COC property as it travels live with the
// editor client; this header names their sizes and offsets only, so the two
// stay one definition each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "types.h"

namespace mirel {
namespace families {

// Message offsets (the 24-byte header included) of the object frame.
constexpr uint64_t kOpenRequestSize = 40;
constexpr uint64_t kAddressSize = 48;
constexpr uint64_t kAddressOffset = kPacketHeaderSize;            // 24
constexpr uint64_t kAddressObjType = kAddressOffset + 32;         // 56
constexpr uint64_t kAddressPart = kAddressOffset + 36;            // 60
constexpr uint64_t kAddressValue = kAddressOffset + 40;           // 64
constexpr uint64_t kAddressLast = kAddressOffset + 44;            // 68: result or last word
constexpr uint64_t kDataOffset = kAddressOffset + kAddressSize;   // 72: a part's data
// Payload offsets inside the object address.
constexpr size_t kAddressExtensionOffset = 40;  // file requests: '.', up to 6 characters, NUL
constexpr size_t kExtensionField = kExtensionFieldSize;

// Sizes of the frame-side records the families carry.
constexpr uint32_t kCocPropertyBytes = 4100;
constexpr uint32_t kCocPropertyWire = 4108;  // property bytes, text1Length, text2Length
constexpr uint64_t kCocText1LengthOffset = kDataOffset + 4100;  // 4172
constexpr uint64_t kCocText2LengthOffset = kDataOffset + 4104;  // 4176
constexpr uint32_t kCocOptionsPad = 68;      // zero bytes after the property in the options save

}  // namespace families
}  // namespace mirel

#pragma pack(push, 1)

// --- workstation (ObjType 121)
struct _WS_STATE_ARRANGE_UTF8 { uint8_t bytes[1080]; };
struct _PHONECONTROLLER_CON_UTF8 { uint8_t bytes[672]; };
struct _RADIOABONENT_CON_UTF8 { uint8_t bytes[488]; };
struct _WS_SOUNDVOLUMESSTATE { uint8_t bytes[1384]; };
struct _WS_SOUNDMESSAGESSTATE_UTF8 { uint8_t bytes[18544]; };
struct _WS_DEFEX_UTF8 { uint8_t bytes[700]; };
struct CS_CONPAGEPANESTATE_UTF8 { uint8_t bytes[2328]; };
struct CONBUTTONPANESTATE { uint8_t bytes[64]; };
struct CS_PHONEPAGEPANESTATE_UTF8 { uint8_t bytes[3232]; };
struct RADIOLISTENPANESTATE { uint8_t bytes[64]; };
struct RADIOTXPANESTATE { uint8_t bytes[72]; };
struct _WS_PROPERTY_PHONE_LINES { uint8_t bytes[28]; };
struct _WS_STATE_ARRANGE_PHONE_CON_UTF8 { uint8_t bytes[1084]; };
struct _WS_SUBWS_ITEM_UTF8 { uint8_t bytes[248]; };
struct _WS_NDEFEX_UTF8 { uint8_t bytes[7064]; };
// The sound-message answers hold two words and then this record, 600 bytes
// in all with the header and the echoed address.
struct _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8 { uint8_t bytes[520]; };

// --- server (ObjType 115)
struct _CONTROL_PROPERTY_UTF8 { uint8_t bytes[492]; };

// --- controller (ObjType 120)
struct _CTRL_PROPERTY_UTF8 { uint8_t bytes[2632]; };
struct _CTRL_TUNE_UTF8 { uint8_t bytes[7208]; };
struct _CTRL_MFC_R2_UTF8 { uint8_t bytes[28]; };
struct _CTRL_ENDPOINT { uint8_t bytes[244]; };
struct _CTRL_PROPERTYESEX_RADIO { uint8_t bytes[16]; };
struct _CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8 { uint8_t bytes[252]; };

// --- digital gateway (ObjType 104) and its folder (103)
struct _DG_PROPERTY_UTF8 { uint8_t bytes[500]; };
struct _DG_REMOTE_SYSTEM_INFO_UTF8 { uint8_t bytes[260]; };
struct _DG_QSIG_IN_ABONENT { uint8_t bytes[44]; };

// --- directories (99), phone libraries (118), group folder (108), groups (122)
struct _FD_PROPERTY_DIRECTORY_UTF8 { uint8_t bytes[488]; };
struct _DIR_PHONE_ABONENT_UTF8 { uint8_t bytes[640]; };
struct _GROUP_EXW_UTF8 { uint8_t bytes[500]; };
struct _GROUP_MEMBER_EXW_UTF8 { uint8_t bytes[664]; };
struct _GROUP_PROPERTY_EX_UTF8 { uint8_t bytes[496]; };
// The member record a group save sends and the group answers list.
struct _GROUP_ITEM_CON_UTF8 { uint8_t bytes[660]; };

#pragma pack(pop)

// Layouts the server alone knows: handed on by pointer, with the byte count
// of the answer that carries them.
struct _CLIENT_CON_UTF8;
struct _OUTABONENT_CON_UTF8;
struct _GROUPABONENT_CON_UTF8;
struct _PHONEABONENT_CON_UTF8;
struct _INDIRECT_CON_UTF8;
struct _CTRL_INTERNAL_ABONENT_ITEM_UTF8;
struct _DG_REMOTE_SYSTEM_REFERENCE_INFO;
struct _DG_LOCAL_ADDRESS_INFO;
struct _FD_DIRECTORY_PHONE_CON_UTF8;

static_assert(sizeof(_WS_STATE_ARRANGE_UTF8) == 1080, "arrangement");
static_assert(sizeof(_PHONECONTROLLER_CON_UTF8) == 672, "phone controller");
static_assert(sizeof(_RADIOABONENT_CON_UTF8) == 488, "radio connection");
static_assert(sizeof(_WS_SOUNDVOLUMESSTATE) == 1384, "sound volumes");
static_assert(sizeof(_WS_SOUNDMESSAGESSTATE_UTF8) == 18544, "sound messages state");
static_assert(sizeof(_WS_SOUNDVOLUMESSTATE) + sizeof(_WS_SOUNDMESSAGESSTATE_UTF8) == 19928, "sound part");
static_assert(sizeof(_WS_DEFEX_UTF8) == 700, "definition");
static_assert(sizeof(CS_CONPAGEPANESTATE_UTF8) == 2328, "connection page pane");
static_assert(sizeof(CONBUTTONPANESTATE) == 64, "connection button pane");
static_assert(sizeof(CS_PHONEPAGEPANESTATE_UTF8) == 3232, "phone page pane");
static_assert(sizeof(RADIOLISTENPANESTATE) == 64, "radio listen pane");
static_assert(sizeof(RADIOTXPANESTATE) == 72, "radio transmit pane");
static_assert(sizeof(_WS_PROPERTY_PHONE_LINES) == 28, "phone lines");
static_assert(sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8) == 1084, "phone-line arrangement");
static_assert(sizeof(_WS_SUBWS_ITEM_UTF8) == 248, "sub-workstation");
static_assert(sizeof(_WS_NDEFEX_UTF8) == 7064, "new definition");
static_assert(sizeof(_WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8) == 520, "sound message");
static_assert(mirel::families::kDataOffset + 8 + sizeof(_WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8) == 600,
              "sound message answer");
static_assert(sizeof(_CONTROL_PROPERTY_UTF8) == 492, "server property");
static_assert(sizeof(_CTRL_PROPERTY_UTF8) == 2632, "controller property");
static_assert(sizeof(_CTRL_TUNE_UTF8) == 7208, "tuning");
static_assert(sizeof(_CTRL_MFC_R2_UTF8) == 28, "telephony");
static_assert(sizeof(_CTRL_ENDPOINT) == 244, "end point");
static_assert(sizeof(_CTRL_PROPERTYESEX_RADIO) == 16, "radio properties");
static_assert(sizeof(_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8) == 252, "radio group");
static_assert(sizeof(_DG_PROPERTY_UTF8) == 500, "gateway property");
static_assert(sizeof(_DG_REMOTE_SYSTEM_INFO_UTF8) == 260, "remote system");
static_assert(sizeof(_DG_QSIG_IN_ABONENT) == 44, "QSIG abonent");
static_assert(sizeof(_FD_PROPERTY_DIRECTORY_UTF8) == 488, "directory");
static_assert(sizeof(_DIR_PHONE_ABONENT_UTF8) == 640, "phone");
static_assert(sizeof(_GROUP_EXW_UTF8) == 500, "group sent");
static_assert(sizeof(_GROUP_MEMBER_EXW_UTF8) == 664, "member sent");
static_assert(sizeof(_GROUP_PROPERTY_EX_UTF8) == 496, "group received");
static_assert(sizeof(_GROUP_ITEM_CON_UTF8) == 660, "group item");
static_assert(mirel::families::kDataOffset == 72 && mirel::families::kAddressLast == 68, "frame offsets");
static_assert(mirel::families::kCocText2LengthOffset + 4 == mirel::families::kDataOffset + 4108, "COC counts");
