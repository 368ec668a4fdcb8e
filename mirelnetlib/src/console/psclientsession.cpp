/*
 * Ties the console protocol to the routed session: a table decides which callback slot or report
 * each incoming message leads to, and two upload calls send a request with a file behind it. Both
 * uploads check their arguments, settle on a file path and meet in StreamWithFile, which adds the
 * file's size to a copy of the request and streams the two together. Each upload first empties the
 * last-message buffer and leaves an error text there on failure, so the text belongs to the latest
 * upload. The folder paths are shared between threads under their own mutex.
 */
#include "psclientsession.h"

#include <cstring>
#include <vector>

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

// The upload texts; the session keeps each with its NUL.
const char kErrFirstArg[] = "ERR_FIRST_ARG";
const char kErrSecondArg[] = "ERR_SECOND_ARG";
const char kErrThreeArg[] = "ERR_THREE_ARG";
const char kErrDontListen[] = "ERR_DONT_LISTEN";
const char kErrFileNotFound[] = "ERR_FILE_NOT_FOUND";
const char kErrNameFilePath[] = "ERR_NAMEFILEPATH";
const char kErrFileType[] = "ERR_FILETYPE";
const char kErrFopen[] = "ERR_FOPEN_RB";
const char kErrTooLarge[] = "ERR_FILE_TOO_LARGE";
const char kErrSendHeader[] = "ERR_IO_SEND_HEADER";
const char kErrFilePart[] = "ERR_IO_SEND_FILE_PART";
const char kErrSocketWrite[] = "ERR_SOCKET_WRITE";

// The text of a streaming outcome (null for success).
const char* TextOf(mirel::UploadResult result)
{
    using R = mirel::UploadResult;
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a result added later. A value outside the list falls through to the socket-write text.
    switch (result) {
    case R::Sent: return nullptr;
    case R::NotListening: return kErrDontListen;
    case R::TooLarge: return kErrTooLarge;
    case R::HeadFailed: return kErrSendHeader;
    case R::FileShort: return kErrFilePart;
    case R::WriteFailed: return kErrSocketWrite;
    case R::NoRequest: return kErrFirstArg;
    case R::BadRequest: return kErrSecondArg;
    case R::FileOpen: return kErrFopen;
    }
    return kErrSocketWrite;
}

// The file name of a configuration-file upload, inside the transmit folder.
const char kConfigFileStem[] = "config";
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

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

bool CPSClientSession::SetFolderPathForRx(const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_folderMutex);
    m_rxFolder = path;
    return true;
}

bool CPSClientSession::SetFolderPathForTx(const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_folderMutex);
    m_txFolder = path;
    return true;
}

std::string CPSClientSession::TxFolder()
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    // Returns a copy made under the lock, so the caller can go on using it while another thread
    // sets a new folder.
    return m_txFolder;
}

uint64_t CPSClientSession::GetFileSize(const char* path)
{
    mirel::UploadFile file;
    // An empty file also gives 0, so the result alone does not tell it from a file that could not
    // be opened.
    if (!path || !file.Open(reinterpret_cast<const uint8_t*>(path), std::strlen(path)))
        return 0;
    return file.size();
}

void CPSClientSession::Fail(const char* text)
{
    SetLasMsgBytes(text, std::strlen(text) + 1);
}

bool CPSClientSession::SendFile(const char* message, int length)
{
    // Clears the text of an earlier upload before any check, so a success leaves the buffer empty.
    SetLasMsgBytes("", 0);
    if (!message) {
        Fail(kErrFirstArg);
        return false;
    }
    if (length < 1) {
        Fail(kErrSecondArg);
        return false;
    }
    if (!IsListening()) {
        Fail(kErrDontListen);
        return false;
    }
    // "." and up to six more characters, ended by a NUL inside the field.
    const size_t at = kConfigUploadExtensionOffset;
    // The length test comes first because the other two read the message: with offset 64 and size
    // 8 it takes at least 72 bytes. The search covers the seven bytes after the dot, 65 to 71, and
    // finding a NUL there lets the string below end inside the field.
    if (static_cast<size_t>(length) < at + kConfigUploadExtensionSize || message[at] != '.' ||
        !std::memchr(message + at + 1, 0, kConfigUploadExtensionSize - 1)) {
        Fail(kErrFileNotFound);
        return false;
    }
    const std::string extension(message + at);
    // An extension field of ".cfg" gives the file "config.cfg" in the transmit folder.
    return StreamWithFile(message, length, TxFolder() + kPathSeparator + kConfigFileStem + extension);
}

bool CPSClientSession::SendFirmwareFile(const char* message, int length, const char* path)
{
    SetLasMsgBytes("", 0);
    // The checks run from left to right and the first that fails supplies the text, so a null
    // message is reported even when the path is null too.
    const char* refusal = !message ? kErrFirstArg : length < 1 ? kErrSecondArg : !path ? kErrThreeArg
                                   : !IsListening() ? kErrDontListen : nullptr;
    if (refusal) {
        Fail(refusal);
        return false;
    }
    const size_t n = std::strlen(path);
    // The array's size counts its NUL, so ".bnm" gives 4.
    const size_t ending = sizeof kFirmwareFileEnding - 1;
    // A path shorter than the ending has to go before the comparison, which would otherwise start
    // reading ahead of the string. The comparison is exact, so ".BNM" is refused.
    if (n < ending) {
        Fail(kErrNameFilePath);
        return false;
    }
    if (std::memcmp(path + n - ending, kFirmwareFileEnding, ending) != 0) {
        Fail(kErrFileType);
        return false;
    }
    return StreamWithFile(message, length, path);
}

bool CPSClientSession::StreamWithFile(const char* message, int length, const std::string& path)
{
    mirel::UploadFile file;
    if (!file.Open(reinterpret_cast<const uint8_t*>(path.data()), path.size())) {
        Fail(kErrFopen);
        return false;
    }
    // The size goes into a copy: the caller's request stays as it was, and a
    // refused size leaves nothing written.
    std::vector<uint8_t> request(message, message + length);
    mirel::UploadResult result =
        mirel::PlaceUploadSize(request.data(), request.size(), mirel::SizeRule::AddToLength, 0, file.size());
    // Sent here means only that the size was placed in the request; nothing has been written yet.
    // A refused size skips the streaming and goes straight to its error text.
    if (result == mirel::UploadResult::Sent) {
        const mirel::UploadPart part = file.part();
        result = StreamUpload(request.data(), request.size(), &part, 1);
    }
    if (const char* text = TextOf(result)) {
        Fail(text);
        // The session ended the connection (the stream is out of step); the
        // owner hears of it now, as of any failed write.
        if (result == mirel::UploadResult::HeadFailed || result == mirel::UploadResult::WriteFailed)
            Report(mirel::kCodeWriteFailed);
        else if (result == mirel::UploadResult::FileShort)
            Report(mirel::kCodeBroken);
        return false;
    }
    return true;
}
