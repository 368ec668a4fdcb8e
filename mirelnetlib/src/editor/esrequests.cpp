#include "esrequests.h"

namespace mirel {
namespace editor {

// Rows must stand in the order of EditorRequest, because the lookup indexes by the enum value and
// does not compare the id column. A misplaced row would send another request's group and command.
const EditorRequestSpec kEditorRequestTable[] = {
    {EditorRequest::GetCatalog, 0, 0, 0, false, "GetCatalog"},
    {EditorRequest::KeepAlive, 3, 4, 0, false, "ResetLogOutTimeSpane"},
    {EditorRequest::RequestOpenSelectConfig, 1, 2, 28, false, "RequestOpenSelectConfig"},
    {EditorRequest::RequestOpenConfigNameSpace, 1, 10, 28, false, "RequestOpenConfigNameSpace"},
    {EditorRequest::ReleaseObject, 1, 9, 40, false, "ReleaseObject"},
    {EditorRequest::CloseOpenedObject, 1, 9, 0, false, "CloseOpenedObject"},
    {EditorRequest::SetSelectedConfigAsCurrent, 1, 20, 0, false, "SetSelectedConfigAsCurrent"},
    {EditorRequest::GetOpenedObjectsStates, 1, 22, 0, false, "GetOpenedObjectsStates"},
    {EditorRequest::SetPTCEditMode, 1, 27, 0, true, "SetPTCEditMode"},
    {EditorRequest::SetPTCViewMode, 1, 28, 0, true, "SetPTCViewMode"},
    {EditorRequest::DeleteAllObjectToSelCfg, 1, 29, 28, false, "DeleteAllObjectToSelCfg"},
    {EditorRequest::GetLogAddress, 1, 30, 28, false, "GetLogAddress"},
    {EditorRequest::GetNotificationAddress, 1, 32, 28, false, "GetNotificationAddress"},
    {EditorRequest::GetParamsCfgSet, 1, 34, 28, false, "GetParamsCfgSet"},
    {EditorRequest::GetCfgDevicesList, 1, 36, 28, false, "GetCfgDevicesList"},
};
// Catches a missing or extra row at compile time, but not two swapped rows.
static_assert(sizeof(kEditorRequestTable) / sizeof(kEditorRequestTable[0]) ==
                  static_cast<size_t>(EditorRequest::Count),
              "one row per request");

const EditorRequestSpec& EditorRequestSpecOf(EditorRequest id)
{
    // id must be below Count, since it indexes the table directly.
    return kEditorRequestTable[static_cast<int>(id)];
}

bool BuildFixedRequest(const ClientCore& core, CMIRELBuffer& out, EditorRequest id, const void* record,
                       uint64_t param)
{
    const EditorRequestSpec& s = EditorRequestSpecOf(id);
    const void* parts[] = {record};
    const uint64_t sizes[] = {s.recordSize};
    // A row with a payload reads recordSize bytes from record; a header-only row accepts null.
    if (s.recordSize > 0 && record == nullptr)
        return false;
    // With recordSize 0 the part count is 0, so the null pointer in parts is not used as a part.
    // Rows without paramIsRequestId send 0 whatever param holds.
    return core.BuildMessage(s.group, s.command, parts, sizes, s.recordSize > 0 ? 1 : 0,
                             s.paramIsRequestId ? param : 0, out);
}

ObjectReleaseRequest MakeReleaseRequest(const SelectedConfig& sel)
{
    return RecordOfSelected<ObjectReleaseRequest>(sel);
}

namespace {
bool FitsField(std::string_view text) { return text.size() < kTextFieldSize; }
}  // namespace

bool MakeAddRecord(_OBJECTADDED_UTF8& rec, const SelectedConfig& sel, uint32_t objType, uint32_t kind,
                   uint32_t number, uint32_t parent, uint32_t subKind, uint32_t value, std::string_view name,
                   std::string_view description)
{
    if (!FitsField(name) || !FitsField(description))
        return false;
    rec = RecordOfSelected<_OBJECTADDED_UTF8>(sel);
    rec.objType = objType;
    rec.kind = kind;
    rec.number = number;
    rec.parent = parent;
    rec.subKind = subKind;
    rec.value = value;
    WriteTextField(rec.name, name);
    WriteTextField(rec.description, description);
    return true;
}

bool MakeDeleteRecord(_OBJECTDELETED_UTF8& rec, const SelectedConfig& sel, uint32_t objType, uint32_t number,
                      uint32_t parent, std::string_view name)
{
    if (!FitsField(name))
        return false;
    rec = RecordOfSelected<_OBJECTDELETED_UTF8>(sel);
    rec.objType = objType;
    rec.number = number;
    rec.parent = parent;
    WriteTextField(rec.name, name);
    return true;
}

}  // namespace editor
}  // namespace mirel
