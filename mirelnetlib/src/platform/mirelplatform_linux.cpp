// Linux part of mirelplatform.h.
#include "mirelplatform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

int Wake_create()
{
    // Non-blocking matters to both users of the handle: Wake_drain reads until a read fails, which
    // would hang on a blocking descriptor, and Wake_signal must not stall on a full counter.
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd >= 0 ? fd : kWakeNone;
}

void Wake_signal(int wake)
{
    if (wake < 0)
        return;
    // An eventfd takes exactly eight bytes and adds them to its counter. Three signals before a
    // drain leave 3 there, and a single read returns it and resets it to 0, so they end one wait,
    // not three.
    const uint64_t one = 1;
    ssize_t r = ::write(wake, &one, sizeof one);
    (void)r;   // a full counter is a signal already pending
}

void Wake_drain(int wake)
{
    if (wake < 0)
        return;
    uint64_t drained;
    while (::read(wake, &drained, sizeof drained) > 0) {
    }
}

void Wake_destroy(int wake)
{
    if (wake >= 0)
        ::close(wake);
}

int Socket_waitReadable(sSocket* sock, int wake, int timeoutMs)
{
    if (!sock || sock->fd < 0)
        return kWaitClosed;
    pollfd fds[2] = {{sock->fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const nfds_t count = wake >= 0 ? 2 : 1;
    for (;;) {
        const int r = ::poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            sock->lastError = errno;
            return kWaitFailed;
        }
        if (r == 0)
            return kWaitTimedOut;
        // Tested before the socket so that a wake wins over data arriving with it. The data stays
        // unread, and the next wait reports it at once.
        if (count == 2 && (fds[1].revents & POLLIN)) {
            Wake_drain(wake);
            return kWaitWoken;
        }
        if (fds[0].revents & POLLNVAL)
            return kWaitClosed;
        // poll sets POLLHUP and POLLERR without being asked. They count as readable because the
        // next read is what delivers the end of stream or the error.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            return kWaitReadable;
    }
}

int Wake_wait(int wake, int timeoutMs)
{
    if (wake < 0)
        return kWaitFailed;
    pollfd fd{wake, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&fd, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return kWaitFailed;
        if (r == 0)
            return kWaitTimedOut;
        Wake_drain(wake);
        return kWaitWoken;
    }
}

void Socket_shutdown(sSocket* sock)
{
    // A poll running in Socket_waitReadable on another thread returns through this, since the shut
    // down socket becomes readable.
    if (sock && sock->fd >= 0)
        ::shutdown(sock->fd, SHUT_RDWR);
}

void Platform_ignoreBrokenPipe()
{
    ::signal(SIGPIPE, SIG_IGN);
}

int File_createExclusive(const std::string& path, std::FILE** file)
{
    *file = nullptr;
    // O_EXCL makes the existence check and the creation one step, so two processes cannot both
    // create path. The umask narrows 0666; 022 gives 0644.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? kFileExists : kFileFailed;
    *file = ::fdopen(fd, "wb");
    // Without a stream the descriptor still belongs to this function. Unlinking is right only
    // because O_EXCL proved the file is new.
    if (!*file) {
        ::close(fd);
        ::unlink(path.c_str());
        return kFileFailed;
    }
    return kFileCreated;
}

std::FILE* File_openRead(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    // A stream's buffering can be chosen only before its first operation.
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

int64_t File_size(std::FILE* file)
{
    if (!file || ::fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ::ftello(file);
    if (size < 0 || ::fseeko(file, 0, SEEK_SET) != 0)
        return -1;
    return static_cast<int64_t>(size);
}

bool File_replace(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool File_listFolder(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

unsigned long Process_id()
{
    return static_cast<unsigned long>(::getpid());
}

bool Process_alive(unsigned long pid)
{
    // kill treats 0 and negative numbers as process groups; 4294967295 would turn into -1, which
    // addresses every process we may signal.
    if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX))
        return false;
    // Signal 0 delivers nothing and only runs the existence and permission checks.
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    return errno != ESRCH;
}

void Memory_secureZero(void* p, size_t n)
{
    if (p && n > 0)
        ::explicit_bzero(p, n);
}

bool Address_parseIPv4(const char* text, uint32_t* ipv4)
{
    in_addr addr{};
    // Parsing into a local keeps *ipv4 untouched on failure.
    if (!text || ::inet_pton(AF_INET, text, &addr) != 1)
        return false;
    *ipv4 = addr.s_addr;
    return true;
}

std::string UTF8ToANSI(std::string text)
{
    return text;
}
