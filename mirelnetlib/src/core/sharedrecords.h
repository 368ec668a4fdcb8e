// Records that more than one role's protocol carries: the repository object
// name, the rights of the log-in reply, the PTC mode answer, the unit block,
// and the two records the admin and console name-space and unit-state
// replies share.
// Packed, little-endian, byte for byte as on the wire.
#pragma once

#include <cstddef>
#include <cstdint>

#include "types.h"

#pragma pack(push, 1)

// Names a repository object; the first u32 is 0 in requests and the server's
// result in the copy a reply echoes.
struct _NavigIdGUID {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID guid;
};

// Rights of the logged-in user, in the log-in reply.
struct _ACS_USER_PERMISSION_UTF8 {
    uint8_t reserved0[248];
    char userName[240];
    uint8_t reserved1[240];
    uint32_t rights;   // bit 0x10: may edit users
};

// Answer to the PTC edit/view mode requests. An answer that carries no state
// is handed on as code kPtcNoState with edit mode 0.
struct _PTC_MODE_STATE {
    uint32_t code;
    uint8_t editMode;
    uint8_t flag;
    uint8_t reserved[2];
};

// The unit block: follows the header in the unit requests and replies of
// the console server (all but its network-state reply) and in the admin
// server's unit switch.
struct _CurUnitRequest {
    uint64_t nameSpaceWord0;
    uint64_t nameSpaceWord1;
    uint32_t unitType;   // UnitType
    uint32_t unitNumber;
    uint32_t value1;
    uint32_t value2;
    uint32_t dataLength;
    uint32_t value3;
    uint32_t retCode;   // 0 in requests; the server's MS_FW_RETCODE in replies
};

// Framed by size; handed on uninterpreted.
struct _NS_CONFIG_NODE_UTF8 { uint8_t bytes[664]; };
struct _DEVICE_STATE { uint8_t bytes[24]; };

#pragma pack(pop)

static_assert(sizeof(_NavigIdGUID) == 28, "_NavigIdGUID");
static_assert(sizeof(_ACS_USER_PERMISSION_UTF8) == 732, "_ACS_USER_PERMISSION_UTF8");
static_assert(offsetof(_ACS_USER_PERMISSION_UTF8, userName) == 248, "perm name");
static_assert(offsetof(_ACS_USER_PERMISSION_UTF8, rights) == 728, "perm rights");
static_assert(sizeof(_PTC_MODE_STATE) == 8, "_PTC_MODE_STATE");
static_assert(sizeof(_CurUnitRequest) == 44, "_CurUnitRequest");
static_assert(offsetof(_CurUnitRequest, unitType) == 16 && offsetof(_CurUnitRequest, retCode) == 40, "unit block");
static_assert(sizeof(_NS_CONFIG_NODE_UTF8) == 664, "_NS_CONFIG_NODE_UTF8");
static_assert(sizeof(_DEVICE_STATE) == 24, "_DEVICE_STATE");

constexpr uint32_t kUnitBlockSize = sizeof(_CurUnitRequest);
constexpr uint32_t kPtcNoState = 7;
