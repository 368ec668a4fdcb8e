// The editor's request records and rows: the requests that are a header and
// at most one fixed record are one table; the release, the adds and deletes
// have record makers (the object frame's requests are the families' rows).
// Messages are built by the client core, which sizes them in 64 bits and
// refuses what would not fit the i32 length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clientcore.h"
#include "esrecords.h"
#include "mirelbuffer.h"
#include "types.h"

namespace mirel {
namespace editor {

// The requests that are a header and at most one fixed record.
enum class EditorRequest : int {
    GetCatalog,
    KeepAlive,
    RequestOpenSelectConfig,
    RequestOpenConfigNameSpace,
    ReleaseObject,
    CloseOpenedObject,
    SetSelectedConfigAsCurrent,
    GetOpenedObjectsStates,
    SetPTCEditMode,
    SetPTCViewMode,
    DeleteAllObjectToSelCfg,
    GetLogAddress,
    GetNotificationAddress,
    GetParamsCfgSet,
    GetCfgDevicesList,
    Count
};

struct EditorRequestSpec {
    EditorRequest id;
    uint8_t group;
    uint16_t command;
    uint16_t recordSize;   // payload bytes; 0 for a bare header
    bool paramIsRequestId; // the caller's request id travels in the header's param
    const char* name;
};
extern const EditorRequestSpec kEditorRequestTable[];
const EditorRequestSpec& EditorRequestSpecOf(EditorRequest id);

// The row's message with record (recordSize bytes), built by core.
bool BuildFixedRequest(const ClientCore& core, CMIRELBuffer& out, EditorRequest id, const void* record,
                       uint64_t param = 0);

// The selected configuration as the object requests name it.
struct SelectedConfig {
    uint32_t projectId;
    uint32_t setId;
    _GUID guid;
};

// A record that names the selected configuration: its ids and GUID filled
// in, every other field zero.
template <typename R>
R RecordOfSelected(const SelectedConfig& sel)
{
    R r{};
    r.projectId = sel.projectId;
    r.setId = sel.setId;
    r.configGuid = sel.guid;
    return r;
}

ObjectReleaseRequest MakeReleaseRequest(const SelectedConfig& sel);

// Fills an add or delete record; false when a text has 240 bytes or more
// (it would not keep its NUL).
bool MakeAddRecord(_OBJECTADDED_UTF8& rec, const SelectedConfig& sel, uint32_t objType, uint32_t kind,
                   uint32_t number, uint32_t parent, uint32_t subKind, uint32_t value, std::string_view name,
                   std::string_view description);
bool MakeDeleteRecord(_OBJECTDELETED_UTF8& rec, const SelectedConfig& sel, uint32_t objType, uint32_t number,
                      uint32_t parent, std::string_view name);

}  // namespace editor
}  // namespace mirel
