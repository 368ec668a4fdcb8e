#include "psclientsession.h"

#include <cstring>

#include "mirelplatform.h"
#include "upload.h"

namespace psroute {

using A = Action;
using mirel::SlotBit;

// A row starts with the group and an inclusive range of commands, then the action and the slot. In
// group 1, command 2 has a row of its own because it is handled as a file reply, which splits the
// unit range into 0-1 and 3-17. Group 4 has no row for command 5.
const Route kConsoleRoutes[] = {
    {0, 0, 1, A::Slot, kSlotConfig, 0, "configuration"},
    {0, 2, 3, A::Slot, kSlotPtcMode, 0, "ptc mode"},
    {0, 4, 4, A::Slot, kSlotConfig, 0, "configuration"},
    {1, 0, 1, A::Slot, kSlotObject, 0, "unit"},
    {1, 2, 2, A::FileReply, kSlotObject, 0, "file"},
    {1, 3, 17, A::Slot, kSlotObject, 0, "unit"},
    {2, 0, 0, A::Slot, kSlotSound, 0, "sound", 0, true},
    {3, 1, 1, A::Stop, kSlotConnect, mirel::kCodeServerFinished, "server shutdown"},
    {4, 2, 2, A::Report, kSlotConnect, mirel::kCodeConnected, "connection established"},
    {4, 3, 3, A::Report, kSlotConnect, mirel::kCodeUpdateRequired, "update required"},
    {4, 4, 4, A::Report, kSlotConnect, mirel::kCodeDeniedDuringUpdate, "denied during update"},
    {4, 6, 6, A::Report, kSlotConnect, mirel::kCodeNoPermission, "no permission"},
    {5, 0, 1, A::Slot, kSlotEnter, 0, "log-in", 0, true},
};
const size_t kConsoleRouteCount = sizeof kConsoleRoutes / sizeof kConsoleRoutes[0];
// kConsoleRole below refers to this table, so the table must stay defined before it: objects in
// one source file are initialised in the order they are written.
const mirel::RouteTable kConsoleTable(kConsoleRoutes);

const Route* Find(unsigned group, unsigned command)
{
    return kConsoleTable.find(group, command);
}

}  // namespace psroute

namespace {

const mirel::RoutedRole kConsoleRole{{"console", 62003, kMagicConsoleServer}, psroute::kConsoleTable, false};

}  // namespace

CPSClientSession::CPSClientSession() : mirel::CRoutedSession(kConsoleRole) {}

CPSClientSession::~CPSClientSession()
{
    // Stops the session while this object is still whole. Once this body ends, the folder strings
    // and their mutex are destroyed, and only then does the base destructor run.
    Stop();
}

void CPSClientSession::SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2,
                                         SessionMessageCallback s3, SessionMessageCallback s4,
                                         SessionMessageCallback s5, SessionMessageCallback s6,
                                         SessionMessageCallback s7, SessionMessageCallback s8, void* context)
{
    // The connection callback has a different type and is passed separately, so this array begins
    // with slot 2: m[0] is slot 2 and m[6] is slot 8.
    const SessionMessageCallback m[] = {s2, s3, s4, s5, s6, s7, s8};
    StoreSlots(s1, m, sizeof m / sizeof m[0], context);
}

bool CPSClientSession::SetFolderPathForRx(const char* path) { return m_folders.SetRx(path); }
bool CPSClientSession::SetFolderPathForTx(const char* path) { return m_folders.SetTx(path); }
std::string CPSClientSession::TxFolder() { return m_folders.Tx(); }

uint64_t CPSClientSession::GetFileSize(const char* path)
{
    mirel::UploadFile file;
    // An empty file also gives 0, so the result alone does not tell it from a file that could not
    // be opened.
    if (!path || !file.Open(reinterpret_cast<const uint8_t*>(path), std::strlen(path)))
        return 0;
    return file.size();
}

bool CPSClientSession::SendFile(const char* message, int length)
{
    mirel::FileAfterRequest file;
    file.extensionAt = kConfigUploadExtensionOffset;
    file.folder = TxFolder();
    return SendFileAfterRequest(message, length, file);
}

bool CPSClientSession::SendFirmwareFile(const char* message, int length, const char* path)
{
    mirel::FileAfterRequest file;
    file.path = path;
    file.ending = kFirmwareFileEnding;
    return SendFileAfterRequest(message, length, file);
}
