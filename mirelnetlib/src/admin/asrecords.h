// Records of the admin-server protocol. Every record is a wire format: packed,
// little-endian, u32 integers, char[240] UTF-8 text fields. The C-style
// functions take them by pointer, so they are plain structs whose layout is
// the wire layout; the static_asserts below pin every size and the offsets
// that callers and handlers rely on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sharedrecords.h"
#include "types.h"

#pragma pack(push, 1)

// Same fields; the record of the delete-configuration and export requests.
struct _NavigIdGUIDEX {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID guid;
};

// Rename, copy under a new name, make current.
struct _NavigIdGUIDRenameUTF8 {
    _NavigIdGUID id;
    char name[240];
    char description[240];
};

// Copy between repository and working set, copy of sets and configurations.
struct _NavigIdGUIDCopyToUTF8 {
    uint32_t result;
    uint32_t srcProjectId;
    uint32_t srcSetId;
    _GUID guid;
    uint32_t dstProjectId;
    uint32_t dstSetId;
    char name[240];
    char description[240];
};

// Change of description; objType is the node type code (119 project,
// 101 configuration set, 114 configuration).
struct _NavigIdGUIDPropertyUTF8 {
    uint32_t result;
    uint32_t objType;
    uint32_t projectId;
    uint32_t setId;
    uint32_t configId;
    _GUID guid;
    char text[240];
};

// Parent of a new configuration set or a new default configuration.
struct _NavigIdCS {
    uint32_t result;
    uint32_t projectId;
    uint8_t reserved[12];
};

// One text field: a name or a description.
struct _ConfigNameCSUTF8 {
    char text[240];
};

// Leads every access-management request and reply.
struct _CurAccessRequest {
    _GUID guid;
    uint32_t kind;    // 0 view, 1 edit, 2 users, 3 persons, 4 user refs,
                      // 5 groups, 6 access lists, 7 groups with user refs
    uint32_t result;
    uint32_t detail;
    uint32_t p1;      // edit flag (kind 1) or number of records that follow
    uint32_t p2;      // last user id (user lists) or the caller's value
    uint32_t p3;      // caller's value (kind 7: number of user references)
    uint32_t p4;
};

// The fixed head of the person-and-user list reply (access kind 3): the
// echoed request, two values of the server, and the counts of the person and
// user records that follow in that order.
struct AccessProfilesReplyHead {
    _CurAccessRequest request;
    uint32_t value1;
    uint32_t value2;
    uint32_t personCount;
    uint32_t userCount;
};

// The fixed head of the access-lists reply (access kind 6): the echoed
// request, two values, and the counts of the user, group and user-reference
// records that follow in that order.
struct AccessListsReplyHead {
    _CurAccessRequest request;
    uint32_t value1;
    uint32_t value2;
    uint32_t userCount;
    uint32_t groupCount;
    uint32_t refCount;
};

// One user account, in the user-list reply and the save request.
struct _ACS_USER_DATA_UTF8 {
    uint8_t blocked;
    uint8_t reserved[3];
    uint32_t userId;
    char login[240];
    char password[240];
    char displayName[240];
    char description[240];
    uint32_t editMask;
    uint32_t watchMask;
    uint32_t adminMask;
};

// State of the server; passed on, not interpreted.
struct _ServerStateAS {
    uint8_t bytes[12];
};

// Zip import of a configuration.
struct _NavigIdImportCfgUTF8 {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    char name[240];
    char description[240];
};

// Zip import of a configuration set.
struct _NavigIdImportCfgSetUTF8 {
    uint32_t result;
    uint32_t projectId;
    char name[240];
    char description[240];
};

// Records passed between caller and server unchanged; only their sizes are
// used, to step through arrays.
struct _REPOSITORY_NODE { uint8_t bytes[96]; };
struct _ACS_PERSONE_DATA { uint8_t bytes[168]; };
struct _ACS_USER_DATA { uint8_t bytes[156]; };
struct _ACS_GROUP_DATA { uint8_t bytes[84]; };
struct _ACS_USERREF_DATA { uint8_t bytes[12]; };

// The reply summary handed to the navigator callback. Only the echo field of
// the reply's command is filled; everything else stays zero.
struct _NavigHeaderASbyUTF8 {
    uint32_t reserved;
    uint32_t requestResult;
    uint8_t header[24];
    _NavigIdCS navIdCS;
    _NavigIdGUID navId;
    _NavigIdGUIDEX navIdEx;
    _NavigIdGUIDRenameUTF8 rename;
    _NavigIdGUIDCopyToUTF8 copyTo;
    uint8_t openConfig[1808];
    _NavigIdGUIDPropertyUTF8 property;
    _NavigIdImportCfgUTF8 importCfg;
    _NavigIdImportCfgSetUTF8 importCfgSet;
};

#pragma pack(pop)

// Records whose size this system does not fix: handed on by pointer only.
struct _ACS_SESSION_DATA_UTF8;
struct _SRVR_PROPERTIES_DATA;

static_assert(sizeof(_GUID) == 16, "GUID");
static_assert(sizeof(_NavigIdGUIDEX) == 28, "_NavigIdGUIDEX");
static_assert(sizeof(_NavigIdGUIDRenameUTF8) == 508, "_NavigIdGUIDRenameUTF8");
static_assert(offsetof(_NavigIdGUIDRenameUTF8, name) == 28, "rename name");
static_assert(offsetof(_NavigIdGUIDRenameUTF8, description) == 268, "rename desc");
static_assert(sizeof(_NavigIdGUIDCopyToUTF8) == 516, "_NavigIdGUIDCopyToUTF8");
static_assert(offsetof(_NavigIdGUIDCopyToUTF8, dstProjectId) == 28, "copy dst");
static_assert(offsetof(_NavigIdGUIDCopyToUTF8, name) == 36, "copy name");
static_assert(offsetof(_NavigIdGUIDCopyToUTF8, description) == 276, "copy desc");
static_assert(sizeof(_NavigIdGUIDPropertyUTF8) == 276, "_NavigIdGUIDPropertyUTF8");
static_assert(offsetof(_NavigIdGUIDPropertyUTF8, guid) == 20, "property guid");
static_assert(offsetof(_NavigIdGUIDPropertyUTF8, text) == 36, "property text");
static_assert(sizeof(_NavigIdCS) == 20, "_NavigIdCS");
static_assert(sizeof(_ConfigNameCSUTF8) == 240, "_ConfigNameCSUTF8");
static_assert(sizeof(_CurAccessRequest) == 44, "_CurAccessRequest");
static_assert(offsetof(_CurAccessRequest, kind) == 16, "access kind");
static_assert(offsetof(_CurAccessRequest, p1) == 28, "access p1");
static_assert(offsetof(_CurAccessRequest, p3) == 36, "access p3");
static_assert(sizeof(AccessProfilesReplyHead) == 60, "AccessProfilesReplyHead");
static_assert(offsetof(AccessProfilesReplyHead, value1) == 44, "profiles values");
static_assert(offsetof(AccessProfilesReplyHead, personCount) == 52, "profiles counts");
static_assert(sizeof(AccessListsReplyHead) == 64, "AccessListsReplyHead");
static_assert(offsetof(AccessListsReplyHead, value1) == 44, "lists values");
static_assert(offsetof(AccessListsReplyHead, userCount) == 52, "lists counts");
static_assert(sizeof(_ACS_USER_DATA_UTF8) == 980, "_ACS_USER_DATA_UTF8");
static_assert(offsetof(_ACS_USER_DATA_UTF8, login) == 8, "user login");
static_assert(offsetof(_ACS_USER_DATA_UTF8, editMask) == 968, "user masks");
static_assert(sizeof(_ServerStateAS) == 12, "_ServerStateAS");
static_assert(sizeof(_NavigIdImportCfgUTF8) == 492, "_NavigIdImportCfgUTF8");
static_assert(sizeof(_NavigIdImportCfgSetUTF8) == 488, "_NavigIdImportCfgSetUTF8");
static_assert(sizeof(_REPOSITORY_NODE) == 96, "_REPOSITORY_NODE");
static_assert(sizeof(_ACS_PERSONE_DATA) == 168, "_ACS_PERSONE_DATA");
static_assert(sizeof(_ACS_USER_DATA) == 156, "_ACS_USER_DATA");
static_assert(sizeof(_ACS_GROUP_DATA) == 84, "_ACS_GROUP_DATA");
static_assert(sizeof(_ACS_USERREF_DATA) == 12, "_ACS_USERREF_DATA");
static_assert(sizeof(_NavigHeaderASbyUTF8) == 4196, "_NavigHeaderASbyUTF8");

// The PTC mode request's record; its answer echoes it before the state.
constexpr uint32_t kPtcModeRequestSize = 40;
