// Records that more than one role's protocol carries: the name of a
// repository object, the rights of the log-in reply, the PTC mode answer.
// Packed, little-endian, laid out as they travel.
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

#pragma pack(pop)

static_assert(sizeof(_NavigIdGUID) == 28, "_NavigIdGUID");
static_assert(sizeof(_ACS_USER_PERMISSION_UTF8) == 732, "_ACS_USER_PERMISSION_UTF8");
static_assert(offsetof(_ACS_USER_PERMISSION_UTF8, userName) == 248, "perm name");
static_assert(offsetof(_ACS_USER_PERMISSION_UTF8, rights) == 728, "perm rights");
static_assert(sizeof(_PTC_MODE_STATE) == 8, "_PTC_MODE_STATE");
