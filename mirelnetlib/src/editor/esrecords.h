// Records of the editor-server protocol: packed, little-endian, u32 integers,
// char[240] UTF-8 text fields, laid out as they travel. The object protocol
// (open, address, release, the response every object callback receives), the
// add and delete records, and the records the client only frames by size and
// passes on. The static_asserts pin every size and the offsets the requests
// and the answer handlers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "familyrecords.h"
#include "types.h"

#pragma pack(push, 1)

// Payload of the open request (group 1 command 5), echoed by its answer.
struct ObjectOpenRequest {
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
    uint32_t objType;
    uint32_t objId;
    uint32_t mode;     // 0 view, 1 edit
    uint32_t extra;    // the controller's second number, else 0
};

// Leads the get, save, commit and file requests and is echoed by their
// answers. For the file requests the last eight bytes hold the extension.
struct ObjectAddress {
    _GUID configGuid;
    _GUID objectGuid;
    uint32_t objType;
    uint32_t part;     // part code, or the commit step
    uint32_t value;
    uint32_t result;   // 0 in requests; the server's result in a commit answer
};

// Payload of the release request (group 1 command 9).
struct ObjectReleaseRequest {
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
    uint8_t zero[16];
};

// Handed to every object callback, valid during the call.
struct _CurObjectResponse {
    _GUID configGuid;
    _GUID objectGuid;
    uint32_t status;   // 0, 1001 no message, 1003 wrong size, or the server's
    uint32_t step;
    uint32_t length;
    uint32_t objId;
};

// The add request of commands 14, 16-19, 23, 40-42 and its echo.
struct _OBJECTADDED_UTF8 {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
    uint32_t objType;
    uint32_t kind;
    uint32_t number;
    uint32_t parent;
    uint32_t subKind;
    uint32_t value;
    char name[240];
    char description[240];
};

// The delete request of commands 15 and 24 and its echo.
struct _OBJECTDELETED_UTF8 {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
    uint32_t objType;
    uint32_t number;
    uint32_t parent;
    char name[240];
};

// Names what delete-all and delete-by-list act on; sent as the caller gave it.
struct _ALLOBJECTDELETED {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
};

// The abonents request and the head of its answer.
struct AbonentsRequest {
    uint32_t result;
    uint32_t projectId;
    uint32_t setId;
    _GUID configGuid;
    uint32_t selector;
    uint32_t count;    // 0 in the request; the answer's record count
    uint8_t zero[8];
};

// The COC property as it travels: the property bytes and the byte counts of
// the two option texts that follow the message outside its length.
constexpr size_t kCocPropertyBytes = 4100;
struct _COC_PROPERTY_TX_UTF8 {
    uint8_t property[kCocPropertyBytes];
    uint32_t text1Length;
    uint32_t text2Length;
};

// Records the client frames by size and passes on unread.
struct _OBJECTSTATE_UTF8 { uint8_t bytes[284]; };
struct _OBJECTCHANGED_UTF8 { uint8_t bytes[792]; };
struct _NS_CONFIG_NODE_EX_UTF8 { uint8_t bytes[508]; };
struct _CFGSET_PARAMS { uint8_t bytes[24]; };
struct _NS_DEVICE_NODE_UTF8 { uint8_t bytes[504]; };
struct _ABONENT_INFO_UTF8 { uint8_t bytes[644]; };

#pragma pack(pop)

// The caller's COC record: the property bytes and the two option texts. Not
// a wire record (the texts travel as bodies).
struct _COC_PROPERTY_UTF8 {
    uint8_t property[kCocPropertyBytes];
    std::string text1;
    std::string text2;
};

// The sub-configuration command an answer reports.
enum SUBOBJECT_TYPE_COMMAND : int {
    SUBOBJECT_SAVE_AS = 0,
    SUBOBJECT_LOAD = 1,
    SUBOBJECT_DELETE = 2,
    SUBOBJECT_COPY = 3,
};

static_assert(sizeof(ObjectOpenRequest) == 40, "open request");
static_assert(sizeof(ObjectAddress) == 48 && offsetof(ObjectAddress, value) == 40, "object address");
static_assert(sizeof(ObjectReleaseRequest) == 40, "release request");
static_assert(sizeof(_CurObjectResponse) == 48, "object response");
static_assert(sizeof(_OBJECTADDED_UTF8) == 532 && offsetof(_OBJECTADDED_UTF8, name) == 52, "add record");
static_assert(sizeof(_OBJECTDELETED_UTF8) == 280 && offsetof(_OBJECTDELETED_UTF8, name) == 40, "delete record");
static_assert(sizeof(_ALLOBJECTDELETED) == 28, "delete-all record");
static_assert(sizeof(AbonentsRequest) == 44 && offsetof(AbonentsRequest, count) == 32, "abonents request");
static_assert(sizeof(_COC_PROPERTY_TX_UTF8) == 4108, "COC property as it travels");
static_assert(sizeof(_OBJECTSTATE_UTF8) == 284 && sizeof(_OBJECTCHANGED_UTF8) == 792, "state records");
static_assert(sizeof(_NS_CONFIG_NODE_EX_UTF8) == 508 && sizeof(_NS_DEVICE_NODE_UTF8) == 504, "node records");
static_assert(sizeof(_ABONENT_INFO_UTF8) == 644 && sizeof(_CFGSET_PARAMS) == 24, "set records");

// Offsets inside the caller's property records that the add requests read.
constexpr size_t kCocUnitIdOffset = 480;
constexpr size_t kCocParentIdOffset = 484;
constexpr size_t kCocSubKindOffset = 488;
constexpr size_t kCocValueOffset = 500;
constexpr size_t kCtrlNumberOffset = 1668;
constexpr size_t kCtrlSubKindOffset = 1672;
