// Records of the object families. The client frames them by size and passes
// them on unread, so each is its bytes; the sizes are the wire's. Records
// whose size the protocol leaves open are declared only and handed on by
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct _CONTROL_PROPERTY_UTF8 { uint8_t bytes[492]; };   // the server's property
struct _WS_DEFEX_UTF8 { uint8_t bytes[700]; };   // workstation definition
struct _WS_NDEFEX_UTF8 { uint8_t bytes[7064]; };   // workstation extended definition
struct _WS_SOUNDVOLUMESSTATE { uint8_t bytes[1384]; };   // sound volumes
struct _WS_SOUNDMESSAGESSTATE_UTF8 { uint8_t bytes[18544]; };   // sound messages state
struct CS_CONPAGEPANESTATE_UTF8 { uint8_t bytes[2328]; };   // connection page pane
struct CONBUTTONPANESTATE { uint8_t bytes[64]; };   // connection button pane
struct CS_PHONEPAGEPANESTATE_UTF8 { uint8_t bytes[3232]; };   // phone page pane
struct RADIOLISTENPANESTATE { uint8_t bytes[64]; };   // radio listen pane
struct RADIOTXPANESTATE { uint8_t bytes[72]; };   // radio transmit pane
struct _WS_STATE_ARRANGE_UTF8 { uint8_t bytes[1080]; };   // one arrangement entry
struct _WS_STATE_ARRANGE_PHONE_CON_UTF8 { uint8_t bytes[1084]; };   // one phone-line arrangement entry
struct _WS_PROPERTY_PHONE_LINES { uint8_t bytes[28]; };   // phone-line state
struct _PHONECONTROLLER_CON_UTF8 { uint8_t bytes[672]; };   // one phone controller
struct _RADIOABONENT_CON_UTF8 { uint8_t bytes[488]; };   // one radio connection
struct _WS_SUBWS_ITEM_UTF8 { uint8_t bytes[248]; };   // one sub-workstation
struct _CTRL_TUNE_UTF8 { uint8_t bytes[7208]; };   // controller tuning
struct _CTRL_MFC_R2_UTF8 { uint8_t bytes[28]; };   // controller telephony
struct _CTRL_ENDPOINT { uint8_t bytes[244]; };   // controller end point
struct _CTRL_PROPERTYESEX_RADIO { uint8_t bytes[16]; };   // controller radio properties
struct _CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8 { uint8_t bytes[252]; };   // one radio group
struct _DG_PROPERTY_UTF8 { uint8_t bytes[500]; };   // gateway property, every protocol
struct _DG_REMOTE_SYSTEM_INFO_UTF8 { uint8_t bytes[260]; };   // one remote system
struct _DG_QSIG_IN_ABONENT { uint8_t bytes[44]; };   // one QSIG abonent number
struct _FD_PROPERTY_DIRECTORY_UTF8 { uint8_t bytes[488]; };   // one directory
struct _DIR_PHONE_ABONENT_UTF8 { uint8_t bytes[640]; };   // one phone, as sent
struct _GROUP_EXW_UTF8 { uint8_t bytes[500]; };   // one group, as sent
struct _GROUP_MEMBER_EXW_UTF8 { uint8_t bytes[664]; };   // one member, as sent
struct _GROUP_PROPERTY_EX_UTF8 { uint8_t bytes[496]; };   // one group, as received
struct _GROUP_ITEM_CON_UTF8 { uint8_t bytes[660]; };   // one group member item

#pragma pack(pop)

static_assert(sizeof(_CONTROL_PROPERTY_UTF8) == 492, "_CONTROL_PROPERTY_UTF8");
static_assert(sizeof(_WS_DEFEX_UTF8) == 700, "_WS_DEFEX_UTF8");
static_assert(sizeof(_WS_NDEFEX_UTF8) == 7064, "_WS_NDEFEX_UTF8");
static_assert(sizeof(_WS_SOUNDVOLUMESSTATE) == 1384, "_WS_SOUNDVOLUMESSTATE");
static_assert(sizeof(_WS_SOUNDMESSAGESSTATE_UTF8) == 18544, "_WS_SOUNDMESSAGESSTATE_UTF8");
static_assert(sizeof(CS_CONPAGEPANESTATE_UTF8) == 2328, "CS_CONPAGEPANESTATE_UTF8");
static_assert(sizeof(CONBUTTONPANESTATE) == 64, "CONBUTTONPANESTATE");
static_assert(sizeof(CS_PHONEPAGEPANESTATE_UTF8) == 3232, "CS_PHONEPAGEPANESTATE_UTF8");
static_assert(sizeof(RADIOLISTENPANESTATE) == 64, "RADIOLISTENPANESTATE");
static_assert(sizeof(RADIOTXPANESTATE) == 72, "RADIOTXPANESTATE");
static_assert(sizeof(_WS_STATE_ARRANGE_UTF8) == 1080, "_WS_STATE_ARRANGE_UTF8");
static_assert(sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8) == 1084, "_WS_STATE_ARRANGE_PHONE_CON_UTF8");
static_assert(sizeof(_WS_PROPERTY_PHONE_LINES) == 28, "_WS_PROPERTY_PHONE_LINES");
static_assert(sizeof(_PHONECONTROLLER_CON_UTF8) == 672, "_PHONECONTROLLER_CON_UTF8");
static_assert(sizeof(_RADIOABONENT_CON_UTF8) == 488, "_RADIOABONENT_CON_UTF8");
static_assert(sizeof(_WS_SUBWS_ITEM_UTF8) == 248, "_WS_SUBWS_ITEM_UTF8");
static_assert(sizeof(_CTRL_TUNE_UTF8) == 7208, "_CTRL_TUNE_UTF8");
static_assert(sizeof(_CTRL_MFC_R2_UTF8) == 28, "_CTRL_MFC_R2_UTF8");
static_assert(sizeof(_CTRL_ENDPOINT) == 244, "_CTRL_ENDPOINT");
static_assert(sizeof(_CTRL_PROPERTYESEX_RADIO) == 16, "_CTRL_PROPERTYESEX_RADIO");
static_assert(sizeof(_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8) == 252, "_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8");
static_assert(sizeof(_DG_PROPERTY_UTF8) == 500, "_DG_PROPERTY_UTF8");
static_assert(sizeof(_DG_REMOTE_SYSTEM_INFO_UTF8) == 260, "_DG_REMOTE_SYSTEM_INFO_UTF8");
static_assert(sizeof(_DG_QSIG_IN_ABONENT) == 44, "_DG_QSIG_IN_ABONENT");
static_assert(sizeof(_FD_PROPERTY_DIRECTORY_UTF8) == 488, "_FD_PROPERTY_DIRECTORY_UTF8");
static_assert(sizeof(_DIR_PHONE_ABONENT_UTF8) == 640, "_DIR_PHONE_ABONENT_UTF8");
static_assert(sizeof(_GROUP_EXW_UTF8) == 500, "_GROUP_EXW_UTF8");
static_assert(sizeof(_GROUP_MEMBER_EXW_UTF8) == 664, "_GROUP_MEMBER_EXW_UTF8");
static_assert(sizeof(_GROUP_PROPERTY_EX_UTF8) == 496, "_GROUP_PROPERTY_EX_UTF8");
static_assert(sizeof(_GROUP_ITEM_CON_UTF8) == 660, "_GROUP_ITEM_CON_UTF8");

struct _CLIENT_CON_UTF8;
struct _OUTABONENT_CON_UTF8;
struct _PHONEABONENT_CON_UTF8;
struct _GROUPABONENT_CON_UTF8;
struct _INDIRECT_CON_UTF8;
struct _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8;
struct _CTRL_INTERNAL_ABONENT_ITEM_UTF8;
struct _DG_REMOTE_SYSTEM_REFERENCE_INFO;
struct _DG_LOCAL_ADDRESS_INFO;
struct _FD_DIRECTORY_PHONE_CON_UTF8;
