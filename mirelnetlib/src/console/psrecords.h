// Records of the console protocol (packed, little-endian, sent and received
// byte for byte). The client frames most of them by size only and hands them
// over uninterpreted; the fields named here are the ones somebody reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sharedrecords.h"
#include "types.h"

#pragma pack(push, 1)

// A configuration-name block: UTF-8, zero-filled; a name that fills it has
// no NUL.
constexpr size_t kConfigNameSize = 226;
struct _ConfigNameMS_UTF8 {
    char name[kConfigNameSize];
};

struct _NETSTATE { uint8_t bytes[20]; };
struct _TuneController { uint8_t bytes[40]; };
struct _UPLOAD_FW_RESULT { uint8_t bytes[16]; };
struct _DEVICE_STATE_ONOFF { uint8_t bytes[12]; };

struct _CONFIG_LIST_UTF8 {
    uint8_t flag;
    uint8_t reserved[3];
    _GUID guid;
    char name[kTextFieldSize];
    char description[kTextFieldSize];
};

// The sound message's leading record; its last word is the byte count of the
// sound data that follows it.
struct HEADERPSOUND {
    uint8_t reserved[32];
    uint32_t dataLength;
};

struct _TARVIK_HEADER_CONNECTIONS_TREE { uint8_t bytes[248]; };
// The rows after the connections header travel as one run of bytes.
struct _TARVIK_ONE_CONNECTIONS_TAB { uint8_t first; };

#pragma pack(pop)

static_assert(sizeof(_ConfigNameMS_UTF8) == 226, "_ConfigNameMS_UTF8");
static_assert(sizeof(_NETSTATE) == 20, "_NETSTATE");
static_assert(sizeof(_TuneController) == 40, "_TuneController");
static_assert(sizeof(_UPLOAD_FW_RESULT) == 16, "_UPLOAD_FW_RESULT");
static_assert(sizeof(_DEVICE_STATE_ONOFF) == 12, "_DEVICE_STATE_ONOFF");
static_assert(sizeof(_CONFIG_LIST_UTF8) == 500, "_CONFIG_LIST_UTF8");
static_assert(offsetof(_CONFIG_LIST_UTF8, name) == 20 && offsetof(_CONFIG_LIST_UTF8, description) == 260,
              "_CONFIG_LIST_UTF8 fields");
static_assert(sizeof(HEADERPSOUND) == 36, "HEADERPSOUND");
static_assert(sizeof(_TARVIK_HEADER_CONNECTIONS_TREE) == 248, "_TARVIK_HEADER_CONNECTIONS_TREE");
static_assert(sizeof(_NS_CONFIG_NODE_UTF8) == 664, "_NS_CONFIG_NODE_UTF8");
static_assert(sizeof(_DEVICE_STATE) == 24, "_DEVICE_STATE");

// The server's result of a unit request; the client uses kRetCodeNoResult
// when a reply carried none.
typedef uint32_t MS_FW_RETCODE;
constexpr MS_FW_RETCODE kRetCodeNoResult = 7;
// The server's result of making a configuration set current; the client
// uses kSetCurNoResult when a reply carried none.
typedef uint32_t RetCodeTypeSetCurCfg;
constexpr RetCodeTypeSetCurCfg kSetCurNoResult = static_cast<RetCodeTypeSetCurCfg>(-1);

// Sizes the replies are framed by.
constexpr uint32_t kNameSpaceWordsSize = 16;
constexpr uint32_t kNameSpaceNodesOffset = kNameSpaceWordsSize + kConfigNameSize;   // 242
constexpr uint32_t kFirmwareReplyHead = 20;   // code, a, b, c, count
constexpr uint32_t kSetCurReplyLength = 20;   // GUID and the result
