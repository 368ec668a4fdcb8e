#include "upload.h"

#include <cstring>
#include <vector>

#include "mirelplatform.h"
#include "mirelsession.h"
#include "types.h"

namespace mirel {

namespace {

// The file name of a configuration-file upload, inside the transmit folder.
const char kConfigFileStem[] = "config";

}  // namespace

UploadErrorText UploadErrorTextOf(UploadResult result)
{
    switch (result) {
    case UploadResult::Sent: return {"", false};
    case UploadResult::NotListening: return {"DONT CONNECTED", false};
    case UploadResult::NoRequest: return {"ERR_HEADER_POINT", true};
    case UploadResult::BadRequest: return {"ERR_HEADER_LENGHT", true};
    case UploadResult::FileOpen: return {"ERR_FOPEN_RB", true};
    case UploadResult::BadName: return {"ERR_FILE_NAME", true};
    case UploadResult::TooLarge: return {"ERR_FILE_TOO_LARGE", true};
    case UploadResult::HeadFailed: return {"ERR_IO_SEND_HEADER", true};
    case UploadResult::FileShort: return {"ERR_IO_SEND_FILE_PART", true};
    case UploadResult::WriteFailed: return {"ERR_SOCKET_WRITE", true};
    case UploadResult::NoMessage: return {"ERR_FIRST_ARG", true};
    case UploadResult::NoLength: return {"ERR_SECOND_ARG", true};
    case UploadResult::NoPath: return {"ERR_THREE_ARG", true};
    case UploadResult::Unheard: return {"ERR_DONT_LISTEN", true};
    case UploadResult::NoExtension: return {"ERR_FILE_NOT_FOUND", true};
    case UploadResult::ShortPath: return {"ERR_NAMEFILEPATH", true};
    case UploadResult::WrongEnding: return {"ERR_FILETYPE", true};
    }
    return {"", false};
}

std::string UploadWriteErrorText(int error)
{
    std::string text = std::string(UploadErrorTextOf(UploadResult::WriteFailed).text) + " " + std::to_string(error);
    if (text.size() > 30)
        text.resize(30);
    return text;
}

UploadFile::~UploadFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool UploadFile::Open(const uint8_t* path, size_t pathLen)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::string name(reinterpret_cast<const char*>(path), path ? pathLen : 0);
    const size_t nul = name.find('\0');
    if (nul != std::string::npos)
        name.resize(nul);
    const std::string native = UTF8ToANSI(name);
    if (native.empty() && !name.empty()) {
        m_failure = UploadResult::BadName;
        return false;
    }
    m_file = File_openRead(native);
    const int64_t size = File_size(m_file);
    if (size < 0) {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_failure = UploadResult::FileOpen;
        return false;
    }
    m_size = static_cast<uint64_t>(size);
    m_failure = UploadResult::Sent;
    return true;
}

UploadPart UploadFile::part() const
{
    UploadPart p;
    p.file = m_file;
    p.size = m_size;
    return p;
}

// Sent means here only that the size was placed. On the other results the request is left as it
// was.
UploadResult PlaceUploadSize(uint8_t* request, size_t requestLen, SizeRule rule, size_t offset, uint64_t size)
{
    if (!request || requestLen < kPacketHeaderSize)
        return UploadResult::BadRequest;
    switch (rule) {
    case SizeRule::PayloadU64:
        // With offset 8 the request needs the header plus 16 bytes: 8 before the size and 8 for
        // it.
        if (uint64_t(kPacketHeaderSize) + offset + sizeof size > requestLen)
            return UploadResult::BadRequest;
        std::memcpy(request + kPacketHeaderSize + offset, &size, sizeof size);
        return UploadResult::Sent;
    case SizeRule::AddToLength: {
        PacketHeader header = PacketHeader::decode(request);
        // The size is capped before the 64-bit sum, so the cast and the sum cannot overflow. A
        // length of 100 and a size of 2147483600 make 2147483700, above INT32_MAX, and are
        // refused.
        const int64_t length = int64_t(header.length) + static_cast<int64_t>(size > INT32_MAX ? INT32_MAX : size);
        if (size > INT32_MAX || length > INT32_MAX)
            return UploadResult::TooLarge;
        header.length = static_cast<int32_t>(length);
        header.encode(request);
        return UploadResult::Sent;
    }
    }
    return UploadResult::BadRequest;
}

bool ReadUploadExtension(const uint8_t* field, std::string& out)
{
    const void* nul = std::memchr(field, 0, kUploadExtensionField);
    if (nul == nullptr)
        return false;
    const char* text = reinterpret_cast<const char*>(field);
    const size_t n = static_cast<size_t>(static_cast<const char*>(nul) - text);
    if (!IsFolderExtension(text, n))
        return false;
    out.assign(text, n);
    return true;
}

// The checks in order: the arguments, the session, the file's name, the
// file itself; then the request (a copy, so the caller's stays as it was
// and a refused size leaves nothing written) and the file, streamed.
UploadResult CMirelSession::StreamFileAfterRequest(const char* request, int length, const FileAfterRequest& file)
{
    const bool named = file.ending != nullptr;
    if (!request)
        return UploadResult::NoMessage;
    if (length < 1 || (!named && static_cast<size_t>(length) < file.extensionAt + kUploadExtensionField))
        return UploadResult::NoLength;
    if (named && !file.path)
        return UploadResult::NoPath;
    if (!IsListening())
        return UploadResult::Unheard;
    std::string path;
    if (named) {
        path = file.path;
        const size_t ending = std::strlen(file.ending);
        if (path.size() < ending)
            return UploadResult::ShortPath;
        if (path.compare(path.size() - ending, ending, file.ending) != 0)
            return UploadResult::WrongEnding;
    } else {
        std::string extension;
        if (!ReadUploadExtension(reinterpret_cast<const uint8_t*>(request) + file.extensionAt, extension))
            return UploadResult::NoExtension;
        path = file.folder + kPathSeparator + kConfigFileStem + extension;
    }
    UploadFile opened;
    if (!opened.Open(reinterpret_cast<const uint8_t*>(path.data()), path.size()))
        return opened.Failure();
    std::vector<uint8_t> head(request, request + length);
    UploadResult result = PlaceUploadSize(head.data(), head.size(), SizeRule::AddToLength, 0, opened.size());
    if (result != UploadResult::Sent)
        return result;
    const UploadPart part = opened.part();
    result = StreamUpload(head.data(), head.size(), &part, 1);
    return result == UploadResult::NotListening ? UploadResult::Unheard : result;
}

bool CMirelSession::SendFileAfterRequest(const char* request, int length, const FileAfterRequest& file)
{
    SetLasMsgBytes("", 0);
    const UploadResult result = StreamFileAfterRequest(request, length, file);
    SetUploadResultText(result);
    return result == UploadResult::Sent;
}

}  // namespace mirel
