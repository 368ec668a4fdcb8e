// The editor-server session: the routed session with the editor parameters
// (port 62002, magic 0xAA05), its route table to the seven callback slots
// that CESClient registers, and the editor's transfers: a file after a
// request (its size counted in the request's length), a request followed by
// two text bodies outside its length, and a body that follows an answer
// outside its length, read on the receive thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "mirelbuffer.h"
#include "mirelframing.h"
#include "routedsession.h"
#include "upload.h"

namespace esroute {

using Action = mirel::RouteAction;
using Route = mirel::Route;

// Every route of the editor protocol; messages matching none are drained.
extern const Route kEditorRoutes[];
extern const size_t kEditorRouteCount;
extern const mirel::RouteTable kEditorTable;

const Route* Find(unsigned group, unsigned command);

// Slots, by number.
enum : uint8_t {
    kSlotConnect = 1,
    kSlotNavigator = 2,
    kSlotConfigTree = 3,
    kSlotNameSpace = 4,
    kSlotObject = 5,
    kSlotUnused = 6,
    kSlotEnter = 7,
};

}  // namespace esroute

class CESClientSession : public mirel::CRoutedSession {
public:
    static constexpr int kSlotCount = 7;
    // Largest body that may follow an answer: the one maximum message size.
    static constexpr uint64_t kMaxBody = mirel::kMaxMessageLength;

    // Called on the receive thread once a body asked for with
    // LoadPropertyFileToTempBufer has arrived whole (ok), or when the
    // connection ended before (not ok: called before the loss is reported,
    // and not at all once the session is being stopped); body is valid
    // during the call.
    using BodyDone = void (*)(bool ok, CMIRELBuffer* body, void* context);

    CESClientSession();
    ~CESClientSession() override;

    // Stores the seven slots and the context handed back to each. Slot 6 is
    // never used.
    void SetCallbackCommon(SessionConnectCallback s1, SessionMessageCallback s2, SessionMessageCallback s3,
                           SessionMessageCallback s4, SessionMessageCallback s5, SessionMessageCallback s6,
                           SessionMessageCallback s7, void* context);

    // As SendCommand; on failure err (when not null) receives 31 data null,
    // 32 len < 1, 33 not listening, 34 the write failed (8001 is reported
    // too). Unchanged on success.
    bool SendCommandEx(const char* data, int len, int* err);

    // The folders of the transfers; a null path is refused.
    bool SetFolderPathForRx(const char* path);
    bool SetFolderPathForTx(const char* path);
    std::string FolderForTx();
    // Bytes of the file, 0 when it cannot be opened (UINT32_MAX above 4 GiB).
    uint32_t GetFileSize(const char* path);

    // A whole request (header and 48-byte object address whose last eight
    // bytes name the file's extension), then the transmit folder's file
    // "config" + extension, its size added to the length of a copy of the
    // request (mirel::CMirelSession::SendFileAfterRequest: the checks, the
    // texts and the report of a failed write).
    bool SendFile(char* request, int len);
    // A request, then body1 and body2 outside its length, under one hold of
    // the transmit mutex. Leaves the error text of a failure.
    bool SendCOCPropertyAndOptionsProc(CMIRELBuffer* request, const std::string& body1, const std::string& body2);

    // On the receive thread, from inside an answer's handler: the n bytes
    // that follow the answer are its body; they are read into the body
    // buffer and handed to done (at once for n = 0). 0 when done will be
    // called, -1 when the body cannot be taken (n above kMaxBody, or not
    // inside a handler); -1 ends the connection, since the stream would be
    // out of step. A body that stops arriving ends the connection after the
    // session's stall time (60002); its end or a read error as any message's.
    int LoadPropertyFileToTempBufer(uint64_t n, BodyDone done, void* context);
    // The body read last (owned by the session, valid until the next load or
    // clear); false for a null out.
    bool GetPropertyFileBody(CMIRELBuffer** out);
    void ClearPropertyFileBody();

protected:
    void OnBody(const uint8_t* data, size_t n, bool last) override;
    void OnBodyAborted() override;

private:
    mirel::TransferFolders m_folders;

    // Receive thread only: the body being read and whom it goes to.
    CMIRELBuffer m_body;
    BodyDone m_bodyDone = nullptr;
    void* m_bodyContext = nullptr;
};
