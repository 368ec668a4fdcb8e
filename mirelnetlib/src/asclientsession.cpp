/*
 * Connects the admin session's protocol to the client's callbacks and streams zip files to and
 * from disk on a POSIX system. PlanMessage decides from the message header how much to buffer, and
 * OnMessage then looks up the same route and calls the slot. An export reply only starts work
 * there: its body passes through OnBody into a temporary file, and FinishExport renames that file
 * and reports the result. Slots and paths are guarded by separate mutexes and copied before use,
 * while m_export carries the export from step to step. SendImportCfgZipProc writes the file size
 * into the request before streaming both.
 */
#include "asclientsession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace asroute {

using A = Action;

// Each row covers an inclusive command range within one group. The ranges do not overlap, so the
// first match is the only one: group 1, command 11 is the file reply to slot 5, while 10 goes to
// slot 4 and 12 to slot 5 as a plain message.
const Route kAdminRoutes[] = {
    {0, 0, 5, A::Slot, 3, 0, "navigator"},
    {0, 9, 10, A::Slot, 3, 0, "navigator"},
    {0, 21, 22, A::Slot, 3, 0, "navigator"},
    {0, 23, 23, A::Slot, 2, 0, "repository"},
    {0, 24, 24, A::Slot, 9, 0, "work config set"},
    {0, 25, 27, A::Slot, 3, 0, "navigator"},
    {0, 28, 29, A::Slot, 11, 0, "ptc mode"},
    {0, 30, 31, A::Slot, 3, 0, "navigator"},
    {0, 41, 49, A::Slot, 3, 0, "navigator"},
    {0, 50, 51, A::Export, 13, 0, "zip export"},
    {1, 0, 2, A::Slot, 4, 0, "config"},
    {1, 10, 10, A::Slot, 4, 0, "config"},
    {1, 5, 6, A::Slot, 5, 0, "object"},
    {1, 8, 8, A::Slot, 5, 0, "object"},
    {1, 11, 11, A::FileReply, 5, 0, "file"},
    {1, 12, 12, A::Slot, 5, 0, "object"},
    {3, 1, 1, A::Shutdown, 1, mirel::kCodeServerFinished, "server shutdown"},
    {3, 2, 2, A::Report, 1, mirel::kCodeConnected, "connection established"},
    {3, 3, 3, A::Report, 1, mirel::kCodeUpdateRequired, "update required"},
    {3, 10, 10, A::Report, 1, mirel::kCodeNoPermission, "no permission"},
    {3, 5, 5, A::State, 12, 0, "server state"},
    {3, 7, 9, A::State, 12, 0, "need update"},
    {4, 0, 0, A::Slot, 7, 0, "session list"},
    {5, 0, 1, A::Enter, 8, 0, "log-in"},
    {5, 2, 6, A::Enter, 10, 0, "access"},
};
const size_t kAdminRouteCount = sizeof kAdminRoutes / sizeof kAdminRoutes[0];

const Route* Find(unsigned group, unsigned command)
{
    // Both ends of a range belong to it, so {0, 41, 49} takes 41 as well as 49. Null is a normal
    // result that callers must handle.
    for (const Route& r : kAdminRoutes)
        if (r.group == group && command >= r.first && command <= r.last)
            return &r;
    return nullptr;
}

}  // namespace asroute

namespace {

const mirel::SessionRole kAdminRole{"admin", 62001, kMagicAdminServer};

const char kErrFileNotFound[] = "ERR_FILE_NOTFOUND";   // sent with its NUL
constexpr size_t kExportSizeOffset = 28;                // u64 in the payload
// The size field starts at 28 and is 8 bytes long, which makes 36 the shortest payload that holds
// it.
constexpr size_t kExportMinPayload = 36;

uint64_t ReadU64(const uint8_t* p)
{
    // memcpy avoids an unaligned read; the bytes are taken in the machine's own order.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void SetErrorText(CASClientSession& s, const char* text)
{
    s.SetLasMsgBytes(text, std::strlen(text) + 1);   // error texts keep their NUL
}

}  // namespace

std::string UTF8ToANSI(std::string text)
{
    // The bytes pass through unchanged, so file names reach the system calls as the caller encoded
    // them.
    return text;
}

CASClientSession::CASClientSession() : mirel::CMirelSession(kAdminRole) {}

CASClientSession::~CASClientSession()
{
    // The session is stopped before m_export is touched, since that state is used by the receive
    // thread. An export still open at this point is incomplete, so its temporary file goes too.
    Stop();
    if (m_export.file) {
        std::fclose(m_export.file);
        std::remove(m_export.temp.c_str());
    }
}

void CASClientSession::SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2,
                                         SessionMessageCallback s3, SessionMessageCallback s4,
                                         SessionMessageCallback s5, SessionMessageCallback s6,
                                         SessionMessageCallback s7, SessionMessageCallback s8,
                                         SessionMessageCallback s9, SessionMessageCallback s10,
                                         SessionMessageCallback s11, SessionMessageCallback s12,
                                         SessionExportCallback s13, void* context)
{
    // One lock covers all slots and the context, so CurrentSlots cannot return new callbacks
    // paired with an old context.
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_slots.connect = s1;
    // s2 lands at index 0 and s12 at index 10, so slot n is stored at n - 2.
    SessionMessageCallback m[] = {s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    for (size_t i = 0; i < sizeof m / sizeof m[0]; ++i)
        m_slots.message[i] = m[i];
    m_slots.exportDone = s13;
    m_slots.context = context;
}

CASClientSession::Slots CASClientSession::CurrentSlots()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    return m_slots;
}

void CASClientSession::Report(int code)
{
    // Works on a copy, so the mutex is free while the callback runs and the callback may register
    // slots itself.
    const Slots slots = CurrentSlots();
    if (slots.connect)
        slots.connect(code, slots.context);
}

bool CASClientSession::Deliverable(const asroute::Route& route, const Slots& slots) const
{
    using asroute::Action;
    // Tells PlanMessage whether buffering the payload is worthwhile. The conditions mirror those
    // in OnMessage and have to change together with them.
    switch (route.action) {
    case Action::Slot:
    case Action::FileReply:
        return slots.at(route.slot) != nullptr;
    case Action::State:
        return slots.at(12) && slots.context;
    case Action::Enter:
        // Both handlers are required although only route.slot is called: a log-in answer for slot
        // 8 is dropped while slot 10 is empty.
        return slots.at(8) && slots.at(10) && slots.context;
    case Action::Export:
        return true;   // the body must be consumed even without a slot
    case Action::Report:
    case Action::Shutdown:
        // OnMessage needs just the route's code for a report, so its payload can be drained.
        return false;  // no payload is used
    }
    return false;
}

mirel::MessagePlan CASClientSession::PlanMessage(const PacketHeader& header)
{
    mirel::MessagePlan plan;
    const asroute::Route* route = asroute::Find(header.group(), header.command());
    if (!route) {
        plan.keep = 0;   // drained, never buffered
        return plan;
    }
    if (route->action == asroute::Action::Shutdown) {
        // The plan carries the code that ends the session; OnMessage does nothing for this action.
        plan.stopCode = route->code;
        return plan;
    }
    // keep stays at its default for deliverable messages other than file replies, which are
    // limited to kFileReplyKeep.
    if (!Deliverable(*route, CurrentSlots()))
        plan.keep = 0;
    else if (route->action == asroute::Action::FileReply)
        plan.keep = asroute::kFileReplyKeep;
    return plan;
}

void CASClientSession::OnMessage(mirel::MessageDecoder& decoder)
{
    const PacketHeader& header = decoder.header();
    const asroute::Route* route = asroute::Find(header.group(), header.command());
    if (!route)
        return;
    // Slots may have been replaced since PlanMessage looked at them, so the cases below test them
    // again.
    const Slots slots = CurrentSlots();
    CMIRELBuffer& message = decoder.message();
    using asroute::Action;

    switch (route->action) {
    case Action::Report:
        Report(route->code);
        return;
    case Action::Shutdown:
        return;
    case Action::Slot:
        if (SessionMessageCallback cb = slots.at(route->slot))
            cb(static_cast<int>(header.status), &message, slots.context);
        return;
    case Action::State:
        // State reports are delivered with status 0, whatever the header says.
        if (slots.at(12) && slots.context)
            slots.at(12)(0, &message, slots.context);
        return;
    case Action::Enter:
        if (slots.at(8) && slots.at(10) && slots.context)
            slots.at(route->slot)(static_cast<int>(header.status), &message, slots.context);
        return;
    case Action::FileReply: {
        SessionMessageCallback cb = slots.at(5);
        if (!cb)
            return;
        const uint32_t length = decoder.announcedLength();
        // Evaluated before the message is patched, so both later tests use the status that
        // arrived.
        const bool notFound = header.status == asroute::kFileNotFoundStatus;
        if (notFound) {
            // "File not found" is delivered as a success with a marker text.
            const uint32_t zero = 0;
            std::memcpy(message.data() + 4, &zero, sizeof zero);
        }
        // sizeof includes the NUL, so 17 characters and a terminator are appended, 18 bytes in
        // all.
        if (notFound && length >= asroute::kFileReplyKeep)
            message.push(kErrFileNotFound, sizeof kErrFileNotFound);
        // The status comes from the announced length and not from the header: a length of 1 gives
        // 2, while 0 or kFileReplyKeep and above give 0.
        const int status = (length > 0 && length < asroute::kFileReplyKeep) ? 2 : 0;
        cb(status, &message, slots.context);
        return;
    }
    case Action::Export: {
        // Relies on the message holding at least the whole packet header, as the subtraction is
        // unsigned.
        const uint32_t payload = message.size() - static_cast<uint32_t>(kPacketHeaderSize);
        uint64_t size = 0;
        if (payload >= kExportMinPayload)
            size = ReadU64(message.data() + kPacketHeaderSize + kExportSizeOffset);
        m_export = PendingExport();
        m_exportMessage = &message;
        m_export.status = static_cast<int>(header.status);
        m_export.fileSize = static_cast<long>(size);
        // An error or a size of 0 means no body to wait for. The callback gets an empty path at
        // once, and active remains false.
        if (header.status != 0 || size < 1) {
            if (slots.exportDone)
                slots.exportDone(m_export.status, &message, m_export.fileSize, std::string(), slots.context);
            return;
        }
        // The body goes to a temporary file beside the target, renamed over
        // it only when every byte arrived and was written.
        {
            // Copied under the lock, because another thread may set the path for the next export
            // meanwhile.
            std::lock_guard<std::mutex> lock(m_pathMutex);
            m_export.target = UTF8ToANSI(m_exportPath);
        }
        m_export.active = true;
        if (!m_export.target.empty()) {
            // A fresh name beside the target; created exclusively with the
            // mode an ordinary new file gets.
            static std::atomic<unsigned> counter{0};
            // Up to 16 names are tried. Process id and counter together keep apart the exports of
            // different processes and of sessions within one process.
            for (int attempt = 0; attempt < 16 && !m_export.file; ++attempt) {
                const std::string temp = m_export.target + ".part" + std::to_string(::getpid()) + "_" +
                                         std::to_string(counter.fetch_add(1));
                // O_EXCL makes an existing file an error instead of overwriting it, O_CLOEXEC
                // keeps the descriptor out of programs started later, and the umask reduces 0666.
                const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0) {
                    if (errno == EEXIST)
                        continue;
                    // Errors such as a missing folder would meet the next name as well, so trying
                    // on is pointless.
                    break;
                }
                m_export.file = ::fdopen(fd, "wb");
                if (m_export.file) {
                    m_export.temp = temp;
                } else {
                    ::close(fd);
                    // Without a stream nobody else owns the descriptor or the new file, so both
                    // are given up here before the next attempt.
                    std::remove(temp.c_str());
                }
            }
        }
        // True for an empty target as well as for a failed creation. The body is then read and
        // discarded, and the callback receives an empty path.
        m_export.failed = m_export.file == nullptr;
        // The full 64-bit size counts the body, and m_export has to be ready before its first
        // bytes arrive.
        decoder.expectBody(size);
        return;
    }
    }
}

void CASClientSession::OnBody(const uint8_t* data, size_t n, bool last)
{
    if (!m_export.active)
        return;
    // The order of the tests matters: file is null when failed was set by OnMessage.
    if (!m_export.failed && std::fwrite(data, 1, n, m_export.file) != n)
        m_export.failed = true;   // keep reading so the stream stays in step
    if (last)
        FinishExport(true);
}

void CASClientSession::OnBodyAborted()
{
    // Also ends an export whose connection broke: complete is false, so the partial file is
    // deleted and the result stays empty.
    if (m_export.active)
        FinishExport(false);
}

void CASClientSession::FinishExport(bool complete)
{
    std::string result;
    if (m_export.file) {
        bool ok = complete && !m_export.failed;
        // Buffered bytes may reach the disk only on closing, so an error here counts as a failed
        // write.
        if (std::fclose(m_export.file) != 0)
            ok = false;
        m_export.file = nullptr;
        // Both names lie in one folder, so the rename replaces an existing target in a single step
        // and readers never see half a file.
        if (ok)
            ok = std::rename(m_export.temp.c_str(), m_export.target.c_str()) == 0;
        if (ok)
            result = m_export.target;
        else
            std::remove(m_export.temp.c_str());
    }
    m_export.active = false;
    // Checked after the file work, so stopping suppresses the callback but not the rename or the
    // clean-up.
    if (StopRequested())
        return;
    const Slots slots = CurrentSlots();
    // The reply message stays in the decoder's buffer while its body streams.
    if (slots.exportDone)
        slots.exportDone(m_export.status, m_exportMessage, m_export.fileSize, result, slots.context);
}

bool CASClientSession::SetFolderPathForExportZip(const uint8_t* path, unsigned long len)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    // Exactly len bytes are read, so the path needs no terminating NUL. An empty path makes the
    // next export drain its body unsaved.
    m_exportPath.assign(reinterpret_cast<const char*>(path), len);
    // A caller may count the terminating NUL.
    const size_t nul = m_exportPath.find('\0');
    if (nul != std::string::npos)
        m_exportPath.resize(nul);
    return true;
}

bool CASClientSession::SetFolderPathForTx(const char* path)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_txFolder = path ? path : "";
    return true;
}

bool CASClientSession::SendImportCfgZipProc(CMIRELBuffer* request, const uint8_t* path, uint32_t pathLen,
                                            uint32_t recordSize)
{
    SetLasMsgBytes("", 0);
    if (!request) {
        SetErrorText(*this, "ERR_HEADER_POINT");
        return false;
    }
    // The 64-bit sum cannot wrap. Equality also guarantees the 8 bytes behind the record that the
    // size is written to below.
    const uint64_t expected = uint64_t(recordSize) + kPacketHeaderSize + sizeof(uint64_t);
    if (request->size() != expected) {
        SetErrorText(*this, "ERR_HEADER_LENGHT");
        return false;
    }
    std::string name(reinterpret_cast<const char*>(path), pathLen);
    const size_t nul = name.find('\0');
    if (nul != std::string::npos)
        name.resize(nul);

    std::FILE* file = std::fopen(UTF8ToANSI(name).c_str(), "rb");
    int64_t size = -1;
    // Unbuffered: the upload reads in large blocks of its own. A stream's
    // buffering can be chosen only before its first operation.
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    // The size is found by seeking to the end, so a source that cannot seek, such as a pipe, is
    // refused like a file that did not open.
    if (file && ::fseeko(file, 0, SEEK_END) == 0) {
        size = ::ftello(file);
        // Back to the first byte, where the upload has to begin reading.
        if (::fseeko(file, 0, SEEK_SET) != 0)
            size = -1;
    }
    if (size < 0) {
        if (file)
            std::fclose(file);
        SetErrorText(*this, "ERR_FOPEN_RB");
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(size);
    // Must happen before StreamUpload, which sends the request ahead of the file's bytes.
    std::memcpy(request->data() + kPacketHeaderSize + recordSize, &fileSize, sizeof fileSize);

    const mirel::UploadResult r = StreamUpload(request->data(), request->size(), file, fileSize);
    // StreamUpload leaves the file open, so it is closed once here, before the results part ways.
    std::fclose(file);
    switch (r) {
    case mirel::UploadResult::Sent:
        return true;
    case mirel::UploadResult::NotListening:
        // The length 14 covers the characters alone; this text is stored without a NUL, unlike
        // those from SetErrorText.
        SetLasMsgBytes("DONT CONNECTED", 14);
        return false;
    case mirel::UploadResult::HeadFailed:
        SetErrorText(*this, "ERR_IO_SEND_HEADER");
        return false;
    case mirel::UploadResult::FileShort:
        SetErrorText(*this, "ERR_IO_SEND_FILE_PART");
        return false;
    case mirel::UploadResult::WriteFailed:
        SetErrorText(*this, "ERR_SOCKET_WRITE");
        return false;
    }
    return false;
}
