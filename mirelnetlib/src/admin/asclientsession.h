// The admin-server session: the routed session with the admin parameters
// (port 62001, magic 0xAA07), its route table to the thirteen callback slots
// that CASClient registers, and the zip transfers (import streamed from a
// file, export streamed to one).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "routedsession.h"

typedef bool (*SessionExportCallback)(int status, void* message, long fileSize, std::string filePath, void* context);

namespace asroute {

using Action = mirel::RouteAction;
using Route = mirel::Route;

// Every route of the admin protocol; messages matching none are drained.
extern const Route kAdminRoutes[];
extern const size_t kAdminRouteCount;
extern const mirel::RouteTable kAdminTable;

// The route of a message, or null.
const Route* Find(unsigned group, unsigned command);

// The slot of the export reply, outside the routed session's slots.
constexpr uint8_t kExportSlot = 13;

}  // namespace asroute

// Removes, from the folder of an export target, the temporary files that
// exports of programs no longer running left behind (a killed program
// cannot clean up after itself).
void RemoveStaleExportParts(const std::string& target);

class CASClientSession : public mirel::CRoutedSession {
public:
    static constexpr int kSlotCount = 13;

    CASClientSession();
    ~CASClientSession() override;

    // Stores the slots and the context handed back to each (the client
    // registers itself before every attempt). Slot 6 is never used.
    void SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2, SessionMessageCallback s3,
                           SessionMessageCallback s4, SessionMessageCallback s5, SessionMessageCallback s6,
                           SessionMessageCallback s7, SessionMessageCallback s8, SessionMessageCallback s9,
                           SessionMessageCallback s10, SessionMessageCallback s11, SessionMessageCallback s12,
                           SessionExportCallback s13, void* context);

    // Zip import: request is header + record + u64 (size patched here);
    // the file's bytes follow on the wire. Leaves an error text in the
    // last-message buffer on failure, nothing on success.
    bool SendImportCfgZipProc(CMIRELBuffer* request, const uint8_t* path, uint32_t pathLen, uint32_t recordSize);

    // Zip export. Replies come back in the order of their requests, so each
    // request queues the target of its own reply, and each reply takes the
    // oldest target queued (none: its body is read and dropped). The queue
    // is emptied when the connection ends.
    // Queues len bytes of path (a NUL ends them) for the next reply.
    bool SetFolderPathForExportZip(const uint8_t* path, unsigned long len);
    // Writes an export request (a whole message) and queues its target,
    // under the transmit lock, so that the queue is in the order of the
    // requests on the wire. Fails as Send does; nothing is queued then
    // unless the write failed, which ends the connection.
    SendOutcome SendExportRequest(const char* data, int len, const uint8_t* path, unsigned long pathLen);
    bool SetFolderPathForTx(const char* path);

protected:
    void OnExport(const mirel::Route& route, mirel::MessageDecoder& decoder, const Slots& slots) override;
    void OnBody(const uint8_t* data, size_t n, bool last) override;
    void OnBodyAborted() override;
    void OnConnectionEnded() override;

private:
    static std::string TargetText(const uint8_t* path, unsigned long len);
    void QueueTarget(std::string target);
    void FinishExport(bool written);
    SessionExportCallback ExportSlot();

    std::mutex m_exportSlotMutex;
    SessionExportCallback m_exportDone = nullptr;

    std::mutex m_pathMutex;
    std::deque<std::string> m_exportTargets;   // UTF-8, oldest first
    std::string m_txFolder;

    // The export whose body is being received (receive thread only).
    struct PendingExport {
        bool active = false;
        int status = 0;
        long fileSize = 0;
        std::FILE* file = nullptr;
        bool failed = false;
        std::string target;
        std::string temp;
    } m_export;
    CMIRELBuffer* m_exportMessage = nullptr;   // the reply, kept while its body streams
};
