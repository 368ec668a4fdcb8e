// The console-server session: the routed session with the console parameters
// (port 62003, magic 0xAA06), its route table to the eight callback slots that
// CPSClient registers (connection events come from group 4 here), and the two
// uploads that stream a file behind a request: a configuration file and a
// controller firmware file.
//
// Threads: the uploads run on the caller's thread and hold the transmit
// mutex for their whole duration, so no other message comes between a
// request and its file. The slots run on the receive thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "routedsession.h"
#include "upload.h"

namespace psroute {

using Action = mirel::RouteAction;
using Route = mirel::Route;

// Every route of the console protocol; messages matching none are drained.
extern const Route kConsoleRoutes[];
extern const size_t kConsoleRouteCount;
extern const mirel::RouteTable kConsoleTable;

// The route of a message, or null.
const Route* Find(unsigned group, unsigned command);

// Slot numbers (1 is the connection report).
enum Slot : uint8_t {
    kSlotConnect = 1,
    kSlotNavigator = 2,
    kSlotConfig = 3,
    kSlotObject = 4,
    kSlotUnused = 5,
    kSlotEnter = 6,
    kSlotPtcMode = 7,
    kSlotSound = 8,
};

}  // namespace psroute

// Where the extension of a configuration-file upload stands in its request
// (message offsets), and the firmware file's required ending.
constexpr size_t kConfigUploadExtensionOffset = 64;
constexpr size_t kConfigUploadExtensionSize = 8;
constexpr char kFirmwareFileEnding[] = ".bnm";

class CPSClientSession : public mirel::CRoutedSession {
public:
    static constexpr int kSlotCount = 8;

    CPSClientSession();
    ~CPSClientSession() override;

    // Stores the eight slots and the context handed back to each (the client
    // registers itself before every attempt). Slot 5 is never used.
    void SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2, SessionMessageCallback s3,
                           SessionMessageCallback s4, SessionMessageCallback s5, SessionMessageCallback s6,
                           SessionMessageCallback s7, SessionMessageCallback s8, void* context);

    // The shutdown header carries param; false when not listening.
    bool SendShutdown(unsigned long param) { return CMirelSession::SendShutdown(param); }
    bool Disconnect(unsigned long param) { return CMirelSession::Disconnect(param); }
    // The client's exit: the argument is not sent, the shutdown carries 0.
    bool Exite(unsigned long) { return CMirelSession::Disconnect(0); }

    // Folders as texts; false for a null path.
    bool SetFolderPathForRx(const char* path);
    bool SetFolderPathForTx(const char* path);
    std::string TxFolder();

    // The size of the file at a UTF-8 path in bytes (64 bits); 0 when it
    // cannot be opened or measured.
    static uint64_t GetFileSize(const char* path);

    // The configuration-file upload: message is a whole request (header and
    // payload, length bytes) whose extension field stands at
    // kConfigUploadExtensionOffset; the file is the transmit folder's
    // "config" with that extension. Returns whether the request and the
    // whole file were sent (mirel::CMirelSession::SendFileAfterRequest: the
    // checks, the texts and the report of a failed write).
    bool SendFile(const char* message, int length);
    // The firmware upload: message is the firmware request, path the file
    // (UTF-8), which must end in kFirmwareFileEnding. As SendFile otherwise.
    bool SendFirmwareFile(const char* message, int length, const char* path);

private:
    mirel::TransferFolders m_folders;
};
