#include "upload.h"

#include <cstring>

#include "mirelplatform.h"
#include "types.h"

namespace mirel {

UploadErrorText UploadErrorTextOf(UploadResult result)
{
    switch (result) {
    case UploadResult::Sent: return {"", false};
    case UploadResult::NotListening: return {"DONT CONNECTED", false};
    case UploadResult::NoRequest: return {"ERR_HEADER_POINT", true};
    case UploadResult::BadRequest: return {"ERR_HEADER_LENGHT", true};
    case UploadResult::FileOpen: return {"ERR_FOPEN_RB", true};
    case UploadResult::TooLarge: return {"ERR_FILE_TOO_LARGE", true};
    case UploadResult::HeadFailed: return {"ERR_IO_SEND_HEADER", true};
    case UploadResult::FileShort: return {"ERR_IO_SEND_FILE_PART", true};
    case UploadResult::WriteFailed: return {"ERR_SOCKET_WRITE", true};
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
    m_file = File_openRead(UTF8ToANSI(name));
    const int64_t size = File_size(m_file);
    if (size < 0) {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_size = static_cast<uint64_t>(size);
    return true;
}

UploadPart UploadFile::part() const
{
    UploadPart p;
    p.file = m_file;
    p.size = m_size;
    return p;
}

UploadResult PlaceUploadSize(uint8_t* request, size_t requestLen, SizeRule rule, size_t offset, uint64_t size)
{
    if (!request || requestLen < kPacketHeaderSize)
        return UploadResult::BadRequest;
    switch (rule) {
    case SizeRule::PayloadU64:
        if (uint64_t(kPacketHeaderSize) + offset + sizeof size > requestLen)
            return UploadResult::BadRequest;
        std::memcpy(request + kPacketHeaderSize + offset, &size, sizeof size);
        return UploadResult::Sent;
    case SizeRule::AddToLength: {
        PacketHeader header = PacketHeader::decode(request);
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

}  // namespace mirel
