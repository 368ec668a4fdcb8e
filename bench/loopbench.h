// What the loopback benchmarks share: timing against a plain reference, a
// one-connection-at-a-time loopback server, plain socket helpers, the signal
// a callback raises, a resident-memory watch and a sparse test file.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "types.h"

namespace loopbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The client's time against a plain reference on the same data, summed over
// the iterations; the counters give both means in ms and their ratio.
struct ClientVsPlain {
    // client and plain are sums in seconds. peakMiB is left to the benchmark to fill in; Add does
    // not touch it.
    double client = 0, plain = 0, peakMiB = 0;
    int n = 0;

    // Only the client's time becomes the iteration time, so the benchmark has to be registered
    // with UseManualTime.
    void Add(benchmark::State& state, double c, double p)
    {
        ++n;
        client += c;
        plain += p;
        state.SetIterationTime(c);
    }
    void Report(benchmark::State& state, const char* plainCounter, bool withPeak) const
    {
        // Without a finished iteration the means would divide by zero, so no counters are set.
        if (n == 0)
            return;
        state.counters["client_ms"] = 1000 * client / n;
        state.counters[plainCounter] = 1000 * plain / n;
        // A ratio of the sums, not a mean of ratios. Client times of 0.1 and 0.2 s against plain
        // times of 0.1 and 0.1 s give 150 ms, 100 ms and 1.5.
        state.counters["ratio"] = client / plain;
        if (withPeak)
            state.counters["peak_added_MiB"] = peakMiB;
    }
};

// Yields the encoded header alone; length is only written into it, and the body has to be sent
// separately.
inline std::vector<uint8_t> Header(unsigned group, unsigned command, int32_t length,
                                   uint16_t magic = kMagicAdminServer)
{
    PacketHeader h;
    h.magic = magic;
    h.setGroupCommand(group, command);
    h.length = length;
    std::vector<uint8_t> out(kPacketHeaderSize);
    h.encode(out.data());
    return out;
}

// send may take less than it was given, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a SIGPIPE that would end the benchmark.
inline bool SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// False also when the peer closes before n bytes have come; the buffer may then be partly filled.
inline bool RecvAll(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// A loopback server: accepts one connection at a time and runs `serve` on it.
class Server {
public:
    Server(const char* address, std::function<void(int)> serve, uint16_t port = 62001)
        : m_serve(std::move(serve))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        // The socket listens before the thread starts, so once Ok() is true a client can connect
        // without waiting for the first accept.
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                // This is how the thread ends: the destructor shuts the listening socket down and
                // accept fails. After a failed bind or listen it fails at once.
                if (c < 0)
                    return;
                // Runs on the accepting thread, so the next client waits until it returns. The
                // socket is closed here afterwards; the callback must not close it itself.
                m_serve(c);
                ::close(c);
            }
        });
    }
    ~Server()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // Waits for a connection still being served, so the callback has to be able to finish by
        // then.
        m_thread.join();
    }
    bool Ok() const { return m_ok; }

private:
    std::function<void(int)> m_serve;
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
};

// Returns a connected socket that the caller closes, or -1.
inline int ConnectPlain(const char* address, uint16_t port = 62001)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The result is in network byte order, as sockaddr_in wants it; text that is not an IPv4 address
// gives 0.
inline uint32_t Ip(const char* text)
{
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// Signals from the receive thread.
struct Signal {
    std::mutex m;
    std::condition_variable cv;
    // Never reset, so Wait takes the total since construction: the second signal is awaited with
    // Wait(2). A signal raised before the wait is not lost.
    int count = 0;
    std::string path;
    void Raise(const std::string& p = {})
    {
        std::lock_guard<std::mutex> lock(m);
        ++count;
        path = p;
        cv.notify_all();
    }
    // False when the timeout passes first.
    bool Wait(int n, std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, timeout, [&] { return count >= n; });
    }
};

// Samples the process's resident memory every 5 ms on its own thread; a peak shorter than that can
// be missed.
class RssWatch {
public:
    RssWatch() : m_base(Rss()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const long r = Rss();
                // A plain load and store suffice, since this thread is the only writer while it
                // runs.
                if (r > m_peak.load())
                    m_peak.store(r);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~RssWatch() { Stop(); }
    // Ends the watch before reading, so the value is final. Samples are in kB: a rise of 2048
    // gives 2.0.
    double PeakMiB()
    {
        Stop();
        return double(m_peak.load() - m_base) / 1024.0;
    }

private:
    static long Rss()
    {
        std::ifstream in("/proc/self/status");
        std::string line;
        // The number follows the six characters of the label; stol skips the blanks before it and
        // stops at the unit.
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return 0;
    }
    void Stop()
    {
        m_stop.store(true);
        // Stop runs twice when PeakMiB was called before the destructor, and a thread can be
        // joined only once.
        if (m_thread.joinable())
            m_thread.join();
    }
    long m_base;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A sparse file, read once so that both copies find it in the page cache.
inline std::string MakeSparseFile(uint64_t size)
{
    char name[] = "/tmp/bench_zip_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        return {};
    std::vector<uint8_t> buf(1 << 20);
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
    // The file stays on disk; removing it is up to the caller.
    return name;
}


}  // namespace loopbench
