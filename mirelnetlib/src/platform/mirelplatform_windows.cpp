// Windows part of mirelplatform.h.
//
// A wake is a UDP socket on the loopback interface connected to itself:
// select waits on sockets only, so the wake must be one to sit beside the
// connection in the same wait. Its handle travels in an int as the sockets'
// do (see clientsession_windows.cpp).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "mirelplatform.h"

#include <cerrno>
#include <cstring>

namespace {

SOCKET Handle(int fd)
{
    return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<intptr_t>(fd));
}

int FdOf(SOCKET s)
{
    return s == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<intptr_t>(s));
}

timeval Timeval(int ms)
{
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

}  // namespace

// ---------------------------------------------------------------------------
// Wake

int Wake_create()
{
    // Every wake holds its own Winsock start; Wake_destroy gives it back.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return kWakeNone;
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return kWakeNone;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long nonBlocking = 1;
    if (bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        WSACleanup();
        return kWakeNone;
    }
    return FdOf(s);
}

void Wake_signal(int wake)
{
    if (wake < 0)
        return;
    const char one = 1;
    // A full queue means a signal is pending already.
    send(Handle(wake), &one, 1, 0);
}

void Wake_drain(int wake)
{
    if (wake < 0)
        return;
    char drained[64];
    while (recv(Handle(wake), drained, sizeof drained, 0) > 0) {
    }
}

void Wake_destroy(int wake)
{
    if (wake < 0)
        return;
    closesocket(Handle(wake));
    WSACleanup();
}

namespace {

// The wait of Socket_waitReadable; the caller has published its wake.
int WaitReadable(sSocket* sock, int wake, int timeoutMs)
{
    // Shut down here or by another thread: the next read sees the end.
    if (sock->shutDown.load())
        return kWaitReadable;
    const SOCKET s = Handle(sock->fd);
    const SOCKET w = Handle(wake);
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(s, &readable);
    FD_SET(s, &failed);
    if (w != INVALID_SOCKET)
        FD_SET(w, &readable);
    timeval tv = Timeval(timeoutMs);
    const int r = select(0, &readable, nullptr, &failed, timeoutMs < 0 ? nullptr : &tv);
    if (r == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        if (error == WSAENOTSOCK)
            return kWaitClosed;
        sock->lastError = error;
        return kWaitFailed;
    }
    if (r == 0)
        return kWaitTimedOut;
    if (w != INVALID_SOCKET && FD_ISSET(w, &readable)) {
        Wake_drain(wake);
        return sock->shutDown.load() ? kWaitReadable : kWaitWoken;
    }
    return kWaitReadable;
}

}  // namespace

int Socket_waitReadable(sSocket* sock, int wake, int timeoutMs)
{
    if (!sock || sock->fd < 0)
        return kWaitClosed;
    sock->waitWake.store(wake);
    const int result = WaitReadable(sock, wake, timeoutMs);
    sock->waitWake.store(kWakeNone);
    return result;
}

int Wake_wait(int wake, int timeoutMs)
{
    if (wake < 0)
        return kWaitFailed;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Handle(wake), &readable);
    timeval tv = Timeval(timeoutMs);
    const int r = select(0, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &tv);
    if (r == SOCKET_ERROR)
        return kWaitFailed;
    if (r == 0)
        return kWaitTimedOut;
    Wake_drain(wake);
    return kWaitWoken;
}

void Socket_shutdown(sSocket* sock)
{
    if (!sock || sock->fd < 0)
        return;
    shutdown(Handle(sock->fd), SD_BOTH);
    sock->shutDown.store(true);
    Wake_signal(sock->waitWake.load());
}

void Platform_ignoreBrokenPipe()
{
    // Winsock reports a write to a closed connection as an error; there is
    // no signal to ignore.
}

// ---------------------------------------------------------------------------
// Files

int File_createExclusive(const std::string& path, std::FILE** file)
{
    *file = nullptr;
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno == EEXIST ? kFileExists : kFileFailed;
    *file = _fdopen(fd, "wb");
    if (!*file) {
        _close(fd);
        _unlink(path.c_str());
        return kFileFailed;
    }
    return kFileCreated;
}

std::FILE* File_openRead(const std::string& path)
{
    // "N": not inherited by programs the process starts.
    std::FILE* file = std::fopen(path.c_str(), "rbN");
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

int64_t File_size(std::FILE* file)
{
    if (!file || _fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = _ftelli64(file);
    if (size < 0 || _fseeki64(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

bool File_replace(const std::string& from, const std::string& to)
{
    // The C library's rename refuses an existing target on Windows.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool File_listFolder(const std::string& folder, std::vector<std::string>& names)
{
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;   // an empty folder
    std::vector<std::string> found;
    do {
        if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0)
            found.emplace_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    if (!complete)
        return false;
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

// ---------------------------------------------------------------------------
// Processes

unsigned long Process_id()
{
    return static_cast<unsigned long>(GetCurrentProcessId());
}

bool Process_alive(unsigned long pid)
{
    if (pid == 0)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;   // there, but not ours to look at
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// ---------------------------------------------------------------------------
// Memory and texts

void Memory_secureZero(void* p, size_t n)
{
    if (p && n > 0)
        SecureZeroMemory(p, n);
}

bool Address_parseIPv4(const char* text, uint32_t* ipv4)
{
    // The same strict form as the Linux build's inet_pton: four decimal
    // parts of 0..255, no leading zeros, nothing before or after.
    if (!text)
        return false;
    uint8_t parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.')
            return false;
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            if (digits > 0 && value == 0)
                return false;
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
            if (++digits > 3 || value > 255)
                return false;
        }
        parts[i] = static_cast<uint8_t>(value);
    }
    if (*p != '\0')
        return false;
    std::memcpy(ipv4, parts, sizeof parts);   // network byte order
    return true;
}

namespace {

// Empty when the text is no valid UTF-8 or names a character the code page
// lacks: the caller's open then fails instead of opening another file.
std::string UTF8ToCodePage(const std::string& text, unsigned codePage)
{
    const std::string utf8(text.c_str());   // up to the first NUL
    if (utf8.empty())
        return utf8;
    if (codePage == CP_UTF8)
        return utf8;
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                               static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0)
        return std::string();
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                        wideLength);
    // No best-fit mapping: a character the code page lacks must not turn
    // into a look-alike that names another file.
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                           nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::string();
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &out[0], length, nullptr,
                        &usedDefault);
    return usedDefault ? std::string() : out;
}

}  // namespace

std::string UTF8ToANSI(std::string text)
{
    return UTF8ToCodePage(text, GetACP());
}
