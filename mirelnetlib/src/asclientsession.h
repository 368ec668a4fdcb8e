// The admin-server session: the shared transport with the admin parameters
// (port 62001, magic 0xAA07), the route table from (group, command) to the
// thirteen callback slots that CASClient registers, the file-reply rule and
// the zip transfers (import streamed from a file, export streamed to one).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "mirelsession.h"

// The file-system form of a UTF-8 path: unchanged on Linux (the Windows
// program converts to its ANSI code page).
std::string UTF8ToANSI(std::string text);

typedef bool (*SessionConnectCallback)(int code, void* context);
typedef bool (*SessionMessageCallback)(int status, void* message, void* context);
typedef bool (*SessionExportCallback)(int status, void* message, long fileSize, std::string filePath, void* context);

namespace asroute {

// What the session does with a message of a route.
enum class Action : uint8_t {
    Slot,       // hand the message to the slot
    FileReply,  // keep 48 payload bytes, status rules, slot 5
    Export,     // zip export reply: the file body follows, then slot 13
    Report,     // report a connection code, no slot
    State,      // slot 12 with status 0, when slot 12 and the context are set
    Enter,      // slot 8 or 10, when slots 8 and 10 and the context are set
    Shutdown,   // the server finished work: report 2, end the loop
};

struct Route {
    uint8_t group;
    uint16_t first;    // commands first..last
    uint16_t last;
    Action action;
    uint8_t slot;      // 1..13 (0 for none)
    int code;          // Report: the connection code
    const char* name;  // for log lines and tests
};

// Every route of the admin protocol; messages matching none are drained.
extern const Route kAdminRoutes[];
extern const size_t kAdminRouteCount;

// The route of a message, or null.
const Route* Find(unsigned group, unsigned command);

// Bytes of a file reply's payload that are kept.
constexpr uint32_t kFileReplyKeep = 48;
constexpr uint32_t kFileNotFoundStatus = 201;

}  // namespace asroute

class CASClientSession : public mirel::CMirelSession {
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

    // Zip export: where the next export reply's file goes.
    bool SetFolderPathForExportZip(const uint8_t* path, unsigned long len);
    bool SetFolderPathForTx(const char* path);

protected:
    mirel::MessagePlan PlanMessage(const PacketHeader& header) override;
    void OnMessage(mirel::MessageDecoder& decoder) override;
    void OnBody(const uint8_t* data, size_t n, bool last) override;
    void OnBodyAborted() override;
    void Report(int code) override;

private:
    struct Slots {
        SessionConnectCallback connect = nullptr;
        SessionMessageCallback message[11] = {};   // slots 2..12
        SessionExportCallback exportDone = nullptr;
        void* context = nullptr;
        SessionMessageCallback at(int slot) const { return slot >= 2 && slot <= 12 ? message[slot - 2] : nullptr; }
    };
    Slots CurrentSlots();
    bool Deliverable(const asroute::Route& route, const Slots& slots) const;
    void FinishExport(bool written);

    std::mutex m_slotMutex;
    Slots m_slots;

    std::mutex m_pathMutex;
    std::string m_exportPath;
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
