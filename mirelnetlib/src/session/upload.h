// Uploads as data: a front end that opens and measures the file, one rule
// for where its size goes in the request, the list of parts the session
// streams behind the request, and one table of error texts. The admin zip
// import, the editor's file and two-text uploads and the console's file
// uploads are rows over these. The file after a request (the editor's and
// the console's configuration file, the console's firmware) goes through
// one front end, CMirelSession::SendFileAfterRequest (upload.cpp), with the
// one extension check. Beside them: the folders a role's transfers use and
// the separator that joins a folder and a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "types.h"

namespace mirel {

// Outcome of an upload; each has one error text (UploadErrorText).
enum class UploadResult {
    Sent,
    NotListening,   // nothing sent (the client's text)
    NoRequest,      // no request given
    BadRequest,     // the request has not the size its kind needs
    FileOpen,       // the file cannot be opened or measured
    BadName,        // the file's name cannot be written in the system's code page
    TooLarge,       // the size does not fit where the rule puts it
    HeadFailed,     // the request could not be written whole
    FileShort,      // the file gave fewer bytes than announced
    WriteFailed,    // a part could not be written
    // The file after a request (CMirelSession::SendFileAfterRequest):
    NoMessage,      // no request given
    NoLength,       // a length below 1, or too short for the extension field
    NoPath,         // no path given
    Unheard,        // the session is not listening: nothing sent
    NoExtension,    // the request names no extension that may be used
    ShortPath,      // the path is shorter than its required ending
    WrongEnding,    // the path does not end as required
};

// The text left in a session's last-message buffer for a result (empty for
// Sent). Every text but that of NotListening is kept with its NUL.
struct UploadErrorText {
    const char* text;
    bool withNul;
};
UploadErrorText UploadErrorTextOf(UploadResult result);
// The text of a failed file write that names the system's error code:
// "ERR_SOCKET_WRITE 10054" (at most 30 characters).
std::string UploadWriteErrorText(int error);

// The extension field of a request whose file follows it: eight bytes.
constexpr size_t kUploadExtensionField = kExtensionFieldSize;
// The extension named by such a field, NUL-ended within it and passing the
// one extension check (IsFolderExtension, types.h). False when the field
// names none.
bool ReadUploadExtension(const uint8_t* field, std::string& out);

// The file that follows a request: the configuration file named by the
// request's extension field, or (with an ending) a file named by its path.
struct FileAfterRequest {
    // Message offset of the extension field; the file is folder, the
    // separator, "config" and the extension.
    size_t extensionAt = 0;
    std::string folder;
    // A named file: its UTF-8 path, which must end in ending.
    const char* path = nullptr;
    const char* ending = nullptr;
};

// Where the file size goes in the request.
enum class SizeRule {
    PayloadU64,    // a little-endian u64 at a payload offset (not counted in length)
    AddToLength,   // added to the header's length; above INT32_MAX refused
};

// One part streamed after the request: bytes in memory, or `size` bytes of
// an open file read from its current position.
struct UploadPart {
    const uint8_t* data = nullptr;
    std::FILE* file = nullptr;
    uint64_t size = 0;
};

// An opened upload file; closes it when it goes.
class UploadFile {
public:
    UploadFile() = default;
    ~UploadFile();
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // Opens a UTF-8 path (a NUL inside ends it) and measures it in 64 bits.
    // False when it cannot be opened or measured; Failure() then tells
    // FileOpen from BadName (a name the file system's code page lacks a
    // character of, which is refused rather than taken as another name).
    bool Open(const uint8_t* path, size_t pathLen);
    UploadResult Failure() const { return m_failure; }
    std::FILE* file() const { return m_file; }
    uint64_t size() const { return m_size; }
    UploadPart part() const;

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
    UploadResult m_failure = UploadResult::Sent;
};

// Writes size into the request (header and payload, requestLen bytes) by
// rule; offset is the payload offset of PayloadU64. TooLarge when it does
// not fit, BadRequest when the request is too short for it; Sent otherwise.
UploadResult PlaceUploadSize(uint8_t* request, size_t requestLen, SizeRule rule, size_t offset, uint64_t size);

// The separator between a folder and a file name on this system.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The receive and transmit folders of a role's file transfers, set and read
// from any thread. A null path is refused (false) and changes nothing.
class TransferFolders {
public:
    bool SetRx(const char* path) { return Set(m_rx, path); }
    bool SetTx(const char* path) { return Set(m_tx, path); }
    std::string Tx()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tx;
    }

private:
    bool Set(std::string& folder, const char* path)
    {
        if (!path)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = path;
        return true;
    }

    std::mutex m_mutex;
    std::string m_rx;
    std::string m_tx;
};

}  // namespace mirel
