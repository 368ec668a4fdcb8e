// Records that more than one role's protocol carries: the repository object
// name, the rights of the log-in reply, the PTC mode answer, and the two
// records the admin and console name-space and unit-state replies share.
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

// Answer to the PTC edit/view mode requests.
struct _PTC_MODE_STATE {
    uint32_t code;
    uint8_t editMode;
    uint8_t flag;
    uint8_t reserved[2];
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
static_assert(sizeof(_NS_CONFIG_NODE_UTF8) == 664, "_NS_CONFIG_NODE_UTF8");
static_assert(sizeof(_DEVICE_STATE) == 24, "_DEVICE_STATE");
