// The requests of the object families: every named method fills the
// arguments of its row and runs it through the one builder; the sizes are
// computed there in 64 bits and refused above the i32 length before anything
// is sent.
#include "esclient.h"
#include "objecttypes.h"
#include "unittypes.h"

using mirel::families::Body;
using mirel::families::Op;
using mirel::families::Refusal;
using mirel::families::Request;
using mirel::families::RequestArgs;

// The rows size these records by the numbers the families' records name.
static_assert(sizeof(ObjectAddress) == mirel::families::kAddressSize, "object address");
static_assert(sizeof(ObjectOpenRequest) == mirel::families::kOpenRequestSize, "open request");
static_assert(kCocPropertyBytes == mirel::families::kCocPropertyBytes, "COC property bytes");
static_assert(sizeof(_COC_PROPERTY_TX_UTF8) == mirel::families::kCocPropertyWire, "COC property as sent");
static_assert(sizeof(_CTRL_PROPERTY_UTF8) == mirel::families::kCtrlPropertySize, "controller property");

namespace {
constexpr uint8_t kSendFileCommand = 12;  // the file goes after the request, through the session's file send
}  // namespace

bool CESClient::SendRow(Op op, const RequestArgs& a)
{
    const mirel::families::RequestRow& row = mirel::families::RowOf(op);
    if (row.body == Body::None)
        return true;
    if (!m_session)
        return false;
    if (row.body == Body::CocSave) {
        // The texts follow the message as bodies, so the peer must be
        // listening; a refusal says why in the last message.
        if (!a.data)
            return false;
        m_session->SetLasMsg("");
        if (!IsConnected() || !m_session->IsListening()) {
            m_session->SetUploadResultText(mirel::UploadResult::NotListening);
            return false;
        }
    } else if (!IsConnected()) {
        return false;
    }
    const mirel::editor::SelectedConfig sel = Selected();
    mirel::families::FrameContext ctx;
    ctx.projectId = sel.projectId;
    ctx.setId = sel.setId;
    ctx.configGuid = sel.guid;
    ctx.openObjId = Current().openEcho.objId;
    Request q;
    if (mirel::families::BuildRequest(row, ctx, a, &q) != Refusal::None)
        return false;
    char* bytes = reinterpret_cast<char*>(q.message.data());
    const int size = static_cast<int>(q.message.size());
    if (row.body == Body::CocSave) {
        CMIRELBuffer buffer;
        if (!buffer.setsize(static_cast<uint32_t>(q.message.size())) || !buffer.push(bytes, size))
            return false;
        return m_session->SendCOCPropertyAndOptionsProc(&buffer, std::string(a.text), std::string(a.text2));
    }
    if (row.body == Body::File && row.command == kSendFileCommand)
        return SendFile(bytes, size);
    return SendCommand(bytes, size);
}

#define MIREL_X(efunction, method, row, params, names, ...) \
    bool CESClient::method params                         \
    {                                                     \
        RequestArgs a;                                    \
        __VA_ARGS__                                       \
        return SendRow(Op::row, a);                       \
    }
MIREL_EDITOR_FAMILY_METHODS_E(MIREL_X)
MIREL_EDITOR_FAMILY_METHODS(MIREL_X)
#undef MIREL_X

// --- adds and deletes of the directory and group families ------------------

namespace {
constexpr uint32_t kNoParent = 0xFFF0;
}  // namespace

bool CESClient::AddNewDirectoryToSelectConfig(std::string name)
{
    return AddTyped(OBJ_DIRECTORY, 0, 0, kNoParent, 0, 0, name, std::string(), 23);
}

bool CESClient::DeletePhoneLib(std::string name) { return SendDelete(24, OBJ_DIRECTORY, 0, kNoParent, name); }

bool CESClient::AddNewGroupToSelectConfig(std::string name, std::string description)
{
    return AddTyped(OBJ_GROUP, UT_Group, 0, kNoParent, 0, 0, name, description);
}

bool CESClient::DeleteGroup(uint32_t identificator, std::string name)
{
    if ((identificator & kUnitTypeMask) != UT_Group)
        return false;
    return DeleteObjectToSelectConfig(OBJ_GROUP, 0, identificator, name);
}
