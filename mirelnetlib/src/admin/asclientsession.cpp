#include "asclientsession.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mirelplatform.h"

namespace asroute {

using A = Action;
using mirel::SlotBit;

// No two rows overlap, so a message has at most one route and the order of rows carries no
// meaning. In group 0, command 24 goes to slot 9 although its neighbours 22 and 25 go to slot 3,
// and commands 6 to 8 have no row.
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
    {0, 50, 51, A::Export, kExportSlot, 0, "zip export"},
    {1, 0, 2, A::Slot, 4, 0, "config"},
    {1, 10, 10, A::Slot, 4, 0, "config"},
    {1, 5, 6, A::Slot, 5, 0, "object"},
    {1, 8, 8, A::Slot, 5, 0, "object"},
    {1, 11, 11, A::FileReply, 5, 0, "file"},
    {1, 12, 12, A::Slot, 5, 0, "object"},
    {3, 1, 1, A::Stop, 1, mirel::kCodeServerFinished, "server shutdown"},
    {3, 2, 2, A::Report, 1, mirel::kCodeConnected, "connection established"},
    {3, 3, 3, A::Report, 1, mirel::kCodeUpdateRequired, "update required"},
    {3, 10, 10, A::Report, 1, mirel::kCodeNoPermission, "no permission"},
    // Server state reports carry no result: delivered with status 0.
    {3, 5, 5, A::Slot, 12, 0, "server state", 0, true, mirel::RouteStatus::Zero},
    {3, 7, 9, A::Slot, 12, 0, "need update", 0, true, mirel::RouteStatus::Zero},
    {4, 0, 0, A::Slot, 7, 0, "session list"},
    // Log-in and access answers need both of their handlers registered.
    {5, 0, 1, A::Slot, 8, 0, "log-in", SlotBit(8) | SlotBit(10), true},
    {5, 2, 6, A::Slot, 10, 0, "access", SlotBit(8) | SlotBit(10), true},
};
const size_t kAdminRouteCount = sizeof kAdminRoutes / sizeof kAdminRoutes[0];
// Stands after the rows it is built from and before kAdminRole, which refers to it: objects in one
// source file are initialised in the order of their definitions.
const mirel::RouteTable kAdminTable(kAdminRoutes);

const Route* Find(unsigned group, unsigned command)
{
    return kAdminTable.find(group, command);
}

}  // namespace asroute

namespace {

// An export cut by a lost connection reports its failure before the loss,
// while the connection it belongs to is still the current one.
const mirel::RoutedRole kAdminRole{{"admin", 62001, kMagicAdminServer, true}, asroute::kAdminTable, false};

// The u64 fills payload bytes 28 to 35, so a payload needs 28 + 8 = 36 bytes before it can be
// read.
constexpr size_t kExportSizeOffset = 28;                // u64 in the payload
constexpr size_t kExportMinPayload = 36;
// Where the zip import's file size goes: a u64 after the record.
constexpr mirel::SizeRule kImportSizeRule = mirel::SizeRule::PayloadU64;
// The temporary name of an export: target + ".part" + pid + "_" + counter.
const char kPartMarker[] = ".part";

uint64_t ReadU64(const uint8_t* p)
{
    // Copied bytewise because the field may sit at an address that is not aligned for a u64.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool EndsWithZip(const std::string& name)
{
    if (name.size() < 4)
        return false;
    const char* e = name.c_str() + name.size() - 4;
    // Setting bit 0x20 folds ASCII capitals to small letters: 'Z' is 0x5A and becomes 0x7A, 'z'.
    // So ".ZIP" and ".Zip" match too.
    return e[0] == '.' && (e[1] | 0x20) == 'z' && (e[2] | 0x20) == 'i' && (e[3] | 0x20) == 'p';
}

// The pid in an export's temporary name, or 0 when the name is not one:
// "<name>.part<digits>_<digits>" where <name> is a zip file or the target.
unsigned long PartOwner(const std::string& entry, const std::string& targetName)
{
    // The last marker counts, since the name before it may contain ".part" itself:
    // "a.part1.zip.part120_7" has the base "a.part1.zip" and the pid 120.
    const size_t marker = entry.rfind(kPartMarker);
    if (marker == std::string::npos || marker == 0)
        return 0;
    const std::string base = entry.substr(0, marker);
    if (!EndsWithZip(base) && base != targetName)
        return 0;
    // sizeof counts the marker's NUL, so 6 - 1 = 5 characters are skipped. In "cfg.zip.part4312_7"
    // the marker is at 7 and the digits start at 12.
    size_t i = marker + sizeof kPartMarker - 1;
    unsigned long pid = 0;
    size_t digits = 0;
    // At most ten digits are taken; an eleventh is then found where '_' must stand, and the name
    // is rejected.
    for (; i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && digits < 10; ++i, ++digits)
        pid = pid * 10 + static_cast<unsigned long>(entry[i] - '0');
    if (digits == 0 || i >= entry.size() || entry[i] != '_' || i + 1 >= entry.size())
        return 0;
    for (++i; i < entry.size(); ++i)
        if (entry[i] < '0' || entry[i] > '9')
            return 0;
    return pid;
}

}  // namespace

void RemoveStaleExportParts(const std::string& target)
{
    size_t cut = target.size();
    while (cut > 0 && !IsPathSeparator(target[cut - 1]))
        --cut;
    // The folder keeps its trailing separator, so an entry can be appended directly: "out/cfg.zip"
    // splits into "out/" and "cfg.zip". A bare name gives an empty folder, which is listed as ".".
    const std::string folder = target.substr(0, cut);
    const std::string targetName = target.substr(cut);
    std::vector<std::string> entries;
    if (!File_listFolder(folder.empty() ? std::string(".") : folder, entries))
        return;
    // Files carrying this process's own pid are kept as well, because another session in the same
    // process may be writing one.
    const unsigned long self = Process_id();
    for (const std::string& entry : entries) {
        const unsigned long owner = PartOwner(entry, targetName);
        // Only the leftovers of programs that no longer run: a running
        // export of another instance keeps its file.
        if (owner != 0 && owner != self && !Process_alive(owner))
            std::remove((folder + entry).c_str());
    }
}

CASClientSession::CASClientSession() : mirel::CRoutedSession(kAdminRole) {}

CASClientSession::~CASClientSession()
{
    // Comes first because m_export belongs to the receive thread, and because the overrides of
    // this class must still exist while messages can arrive. A file still open afterwards is an
    // unfinished export and is deleted.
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
    // Slot n sits at index n - 2, from s2 at 0 to s12 at 10. Slot 13 has another signature and is
    // therefore stored separately.
    const SessionMessageCallback m[] = {s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    {
        std::lock_guard<std::mutex> lock(m_exportSlotMutex);
        m_exportDone = s13;
    }
    StoreSlots(s1, m, sizeof m / sizeof m[0], context);
}

SessionExportCallback CASClientSession::ExportSlot()
{
    // The pointer is copied and the lock released before anyone calls it, so a callback may
    // register new slots without blocking on this mutex.
    std::lock_guard<std::mutex> lock(m_exportSlotMutex);
    return m_exportDone;
}

void CASClientSession::OnExport(const mirel::Route&, mirel::MessageDecoder& decoder, const Slots& slots)
{
    const PacketHeader& header = decoder.header();
    CMIRELBuffer& message = decoder.message();
    const uint32_t payload = message.size() - static_cast<uint32_t>(kPacketHeaderSize);
    uint64_t size = 0;
    if (payload >= kExportMinPayload)
        size = ReadU64(message.data() + kPacketHeaderSize + kExportSizeOffset);
    m_export = PendingExport();
    m_exportMessage = &message;
    m_export.status = static_cast<int>(header.status);
    m_export.fileSize = static_cast<long>(size);
    std::string target;
    {
        // Every reply answers one request, failed or not.
        std::lock_guard<std::mutex> lock(m_pathMutex);
        if (!m_exportTargets.empty()) {
            target = std::move(m_exportTargets.front());
            m_exportTargets.pop_front();
        }
    }
    if (header.status != 0 || size < 1) {
        if (SessionExportCallback done = ExportSlot())
            done(m_export.status, &message, m_export.fileSize, std::string(), slots.context);
        return;
    }
    // The body goes to a temporary file beside the target, renamed over it
    // only when every byte arrived and was written.
    m_export.target = target.empty() ? std::string() : UTF8ToANSI(target);
    m_export.active = true;
    if (!m_export.target.empty()) {
        RemoveStaleExportParts(m_export.target);
        // A fresh name beside the target, created exclusively.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 16 && !m_export.file; ++attempt) {
            const std::string temp = m_export.target + kPartMarker + std::to_string(Process_id()) + "_" +
                                     std::to_string(counter.fetch_add(1));
            std::FILE* file = nullptr;
            const int r = File_createExclusive(temp, &file);
            if (r == kFileExists)
                continue;
            if (r != kFileCreated)
                break;
            m_export.file = file;
            m_export.temp = temp;
        }
    }
    m_export.failed = m_export.file == nullptr;
    ExpectTrailingBody(size);
}

void CASClientSession::OnBody(const uint8_t* data, size_t n, bool last)
{
    if (!m_export.active)
        return;
    // failed is tested first because file is null when none could be created.
    if (!m_export.failed && std::fwrite(data, 1, n, m_export.file) != n)
        m_export.failed = true;   // keep reading so the stream stays in step
    if (last)
        FinishExport(true);
}

void CASClientSession::OnBodyAborted()
{
    if (m_export.active)
        FinishExport(false);
}

void CASClientSession::FinishExport(bool complete)
{
    std::string result;
    if (m_export.file) {
        bool ok = complete && !m_export.failed;
        // Closing flushes buffered data, so a full disk may show only here. It has to succeed
        // before the file may replace the target.
        if (std::fclose(m_export.file) != 0)
            ok = false;
        m_export.file = nullptr;
        if (ok)
            ok = File_replace(m_export.temp, m_export.target);
        if (ok)
            result = m_export.target;
        else
            std::remove(m_export.temp.c_str());
    }
    m_export.active = false;
    // A stopping session gets no callback, but a complete file has already been moved to its
    // target by now.
    if (StopRequested())
        return;
    // The reply message stays in the decoder's buffer while its body streams.
    if (SessionExportCallback done = ExportSlot())
        done(m_export.status, m_exportMessage, m_export.fileSize, result, CurrentSlots().context);
}

std::string CASClientSession::TargetText(const uint8_t* path, unsigned long len)
{
    std::string text(reinterpret_cast<const char*>(path), path ? len : 0);
    // A caller may count the terminating NUL.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

void CASClientSession::QueueTarget(std::string target)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_exportTargets.push_back(std::move(target));
}

bool CASClientSession::SetFolderPathForExportZip(const uint8_t* path, unsigned long len)
{
    QueueTarget(TargetText(path, len));
    return true;
}

CASClientSession::SendOutcome CASClientSession::SendExportRequest(const char* data, int len, const uint8_t* path,
                                                                  unsigned long pathLen)
{
    struct Queued {
        CASClientSession* self;
        std::string target;
    } queued{this, TargetText(path, pathLen)};
    return SendQueued(data, len, [](void* context) {
        auto* q = static_cast<Queued*>(context);
        q->self->QueueTarget(std::move(q->target));
    }, &queued);
}

void CASClientSession::OnConnectionEnded()
{
    // The replies these waited for will never come.
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_exportTargets.clear();
}

bool CASClientSession::SetFolderPathForTx(const char* path)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_txFolder = path ? path : "";
    return true;
}

// The Windows program's zip import names the Winsock error of a failed
// block write in its text; the Linux program's text is the bare one.
#if defined(_WIN32)
constexpr bool kZipWriteErrorNamesCode = true;
#else
constexpr bool kZipWriteErrorNamesCode = false;
#endif

bool CASClientSession::SendImportCfgZipProc(CMIRELBuffer* request, const uint8_t* path, uint32_t pathLen,
                                            uint32_t recordSize)
{
    SetLasMsgBytes("", 0);
    const mirel::UploadResult r = [&] {
        if (!request)
            return mirel::UploadResult::NoRequest;
        const uint64_t expected = uint64_t(recordSize) + kPacketHeaderSize + sizeof(uint64_t);
        if (request->size() != expected)
            return mirel::UploadResult::BadRequest;
        mirel::UploadFile file;
        if (!file.Open(path, pathLen))
            return file.Failure();
        const mirel::UploadResult placed =
            mirel::PlaceUploadSize(request->data(), request->size(), kImportSizeRule, recordSize, file.size());
        if (placed != mirel::UploadResult::Sent)
            return placed;
        const mirel::UploadPart part = file.part();
        return StreamUpload(request->data(), request->size(), &part, 1);
    }();
    if (r == mirel::UploadResult::Sent)
        return true;
    SetUploadResultText(r, kZipWriteErrorNamesCode);
    return false;
}
