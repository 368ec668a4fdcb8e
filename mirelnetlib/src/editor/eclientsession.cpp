#include "eclientsession.h"

#include <cstring>

#include "mirelplatform.h"
#include "upload.h"

namespace esroute {

using A = Action;
// Upper end of the open-ended rows; with it groups 0 and 1 cover every command from 0 up to here.
constexpr uint16_t kLastCommand = 0x7FF;

const Route kEditorRoutes[] = {
    {0, 0, 5, A::Slot, kSlotNavigator, 0, "navigator"},
    {0, 9, 10, A::Slot, kSlotNavigator, 0, "navigator"},
    {0, 6, 8, A::EndLoop, 0, 0, "unexpected navigator answer"},
    {0, 11, kLastCommand, A::EndLoop, 0, 0, "unexpected navigator answer"},
    {1, 0, 3, A::Slot, kSlotConfigTree, 0, "configuration tree"},
    {1, 29, 29, A::Slot, kSlotConfigTree, 0, "delete all"},
    {1, 37, 37, A::Slot, kSlotConfigTree, 0, "delete by list"},
    {1, 9, 10, A::Slot, kSlotNameSpace, 0, "release, name space"},
    {1, 20, 22, A::Slot, kSlotNameSpace, 0, "current, states"},
    {1, 27, 28, A::Slot, kSlotNameSpace, 0, "ptc mode"},
    {1, 39, 39, A::Slot, kSlotNameSpace, 0, "abonents"},
    {1, 5, 8, A::Slot, kSlotObject, 0, "object"},
    {1, 11, 11, A::FileReply, kSlotObject, 0, "file"},
    {1, 12, 19, A::Slot, kSlotObject, 0, "object"},
    {1, 23, 24, A::Slot, kSlotObject, 0, "directory add/delete"},
    {1, 30, 36, A::Slot, kSlotObject, 0, "configuration set"},
    {1, 40, 42, A::Slot, kSlotObject, 0, "object add"},
    {1, 4, 4, A::EndLoop, 0, 0, "unexpected answer"},
    {1, 25, 26, A::EndLoop, 0, 0, "unexpected answer"},
    {1, 38, 38, A::EndLoop, 0, 0, "unexpected answer"},
    {1, 43, kLastCommand, A::EndLoop, 0, 0, "unexpected answer"},
    {3, 1, 1, A::Stop, kSlotConnect, mirel::kCodeServerFinished, "server shutdown"},
    {3, 2, 2, A::Report, kSlotConnect, mirel::kCodeConnected, "connection established"},
    {3, 3, 3, A::Report, kSlotConnect, mirel::kCodeUpdateRequired, "update required"},
    {3, 10, 10, A::Report, kSlotConnect, mirel::kCodeNoPermission, "no permission"},
    {5, 0, 1, A::Slot, kSlotEnter, 0, "log-in", 0, true},
};
const size_t kEditorRouteCount = sizeof kEditorRoutes / sizeof kEditorRoutes[0];
// Must stay above kEditorRole, which uses it: objects in one source file are initialised in order
// of definition.
const mirel::RouteTable kEditorTable(kEditorRoutes);

const Route* Find(unsigned group, unsigned command)
{
    return kEditorTable.find(group, command);
}

}  // namespace esroute

namespace {

// A COC property's texts that stop arriving still reach the property
// callback (empty) before the loss of the connection is reported.
const mirel::RoutedRole kEditorRole{{"editor", 62002, kMagicEditorServer, true}, esroute::kEditorTable, true};

// Where the extension field of a file request stands: the last eight bytes
// of the object address that leads its payload.
constexpr size_t kExtensionAt = kPacketHeaderSize + 40;

// The send errors of SendCommandEx.
constexpr int kErrNoData = 31;
constexpr int kErrNoLength = 32;
constexpr int kErrNotListening = 33;
constexpr int kErrWriteFailed = 34;

}  // namespace

CESClientSession::CESClientSession() : mirel::CRoutedSession(kEditorRole) {}

CESClientSession::~CESClientSession()
{
    // Stopped here, while m_body and this class's OnBody and OnBodyAborted still exist; the base
    // destructor runs after they are gone.
    Stop();
}

void CESClientSession::SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2,
                                         SessionMessageCallback s3, SessionMessageCallback s4,
                                         SessionMessageCallback s5, SessionMessageCallback s6,
                                         SessionMessageCallback s7, void* context)
{
    // s1 has its own type and goes separately, so slot N is element N - 2: s5, for kSlotObject, is
    // element 3.
    const SessionMessageCallback messages[] = {s2, s3, s4, s5, s6, s7};
    StoreSlots(s1, messages, sizeof messages / sizeof messages[0], context);
}

bool CESClientSession::SendCommandEx(const char* data, int len, int* err)
{
    int reason = 0;
    if (data == nullptr)
        reason = kErrNoData;
    else if (len < 1)
        reason = kErrNoLength;
    else {
        switch (Send(data, len)) {
        case SendOutcome::Sent: break;
        case SendOutcome::NoData: reason = kErrNoData; break;
        case SendOutcome::NotListening: reason = kErrNotListening; break;
        case SendOutcome::WriteFailed: reason = kErrWriteFailed; break;
        }
    }
    if (reason != 0 && err != nullptr)
        *err = reason;
    return reason == 0;
}

bool CESClientSession::SetFolderPathForRx(const char* path) { return m_folders.SetRx(path); }
bool CESClientSession::SetFolderPathForTx(const char* path) { return m_folders.SetTx(path); }
std::string CESClientSession::FolderForTx() { return m_folders.Tx(); }

uint32_t CESClientSession::GetFileSize(const char* path)
{
    if (path == nullptr)
        return 0;
    mirel::UploadFile file;
    if (!file.Open(reinterpret_cast<const uint8_t*>(path), std::strlen(path)))
        return 0;
    // An empty file also gives 0, so the result alone does not tell it from one that cannot be
    // opened.
    return file.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(file.size());
}

bool CESClientSession::SendFile(char* request, int len)
{
    mirel::FileAfterRequest file;
    file.extensionAt = kExtensionAt;
    file.folder = FolderForTx();
    return SendFileAfterRequest(request, len, file);
}

bool CESClientSession::SendCOCPropertyAndOptionsProc(CMIRELBuffer* request, const std::string& body1,
                                                     const std::string& body2)
{
    SetLasMsg("");
    if (request == nullptr) {
        SetUploadResultText(mirel::UploadResult::NoRequest);
        return false;
    }
    mirel::UploadPart parts[2];
    parts[0].data = reinterpret_cast<const uint8_t*>(body1.data());
    parts[0].size = body1.size();
    parts[1].data = reinterpret_cast<const uint8_t*>(body2.data());
    parts[1].size = body2.size();
    // No size is placed in the header here, so the request's length must already be what the
    // server expects without the bodies.
    const mirel::UploadResult result = StreamUpload(request->data(), request->size(), parts, 2);
    SetUploadResultText(result);
    return result == mirel::UploadResult::Sent;
}

int CESClientSession::LoadPropertyFileToTempBufer(uint64_t n, BodyDone done, void* context)
{
    m_body.clear();
    m_bodyDone = nullptr;
    m_bodyContext = nullptr;
    if (n > kMaxBody) {
        EndLoopAfterMessage();
        return -1;
    }
    if (n == 0) {
        // With nothing to wait for, done runs before this method returns, so the caller must have
        // its context ready beforehand.
        if (done)
            done(true, &m_body, context);
        return 0;
    }
    if (!ExpectTrailingBody(n)) {
        EndLoopAfterMessage();
        return -1;
    }
    // Stored only once the session has accepted the body, so a refused load leaves no callback
    // behind.
    m_bodyDone = done;
    m_bodyContext = context;
    return 0;
}

void CESClientSession::OnBody(const uint8_t* data, size_t n, bool last)
{
    // Bounded by the announced body, itself bounded by kMaxBody.
    m_body.push(data, static_cast<uint32_t>(n));
    if (!last)
        return;
    // Copied and cleared before the call, so a later abort cannot report the same body twice and a
    // callback stored during the call is not wiped.
    const BodyDone done = m_bodyDone;
    void* const context = m_bodyContext;
    m_bodyDone = nullptr;
    if (done)
        done(true, &m_body, context);
}

void CESClientSession::OnBodyAborted()
{
    const BodyDone done = m_bodyDone;
    void* const context = m_bodyContext;
    m_bodyDone = nullptr;
    // A session being stopped calls its owner no more.
    if (done && !StopRequested())
        done(false, &m_body, context);
}

bool CESClientSession::GetPropertyFileBody(CMIRELBuffer** out)
{
    if (out == nullptr)
        return false;
    *out = &m_body;
    return true;
}

void CESClientSession::ClearPropertyFileBody()
{
    m_body.clear();
}
