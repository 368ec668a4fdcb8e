// What the loopback benchmarks share: timing against a plain reference, a
// one-connection-at-a-time loopback server and the sinks it runs, plain socket
// helpers, the signal a callback raises and the client connect that waits for
// it, the idle CPU share, a resident-memory watch and a sparse test file.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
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
    double client = 0, plain = 0, peakMiB = 0;
    int n = 0;

    void Add(benchmark::State& state, double c, double p)
    {
        ++n;
        client += c;
        plain += p;
        state.SetIterationTime(c);
    }
    void Report(benchmark::State& state, const char* plainCounter, bool withPeak) const
    {
        if (n == 0)
            return;
        state.counters["client_ms"] = 1000 * client / n;
        state.counters[plainCounter] = 1000 * plain / n;
        state.counters["ratio"] = client / plain;
        if (withPeak)
            state.counters["peak_added_MiB"] = peakMiB;
    }
};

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

// The plain reference of an upload: the file in blocks, each sent whole.
inline void SendFile(int fd, const std::string& path, size_t block = 65536)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::vector<uint8_t> buf(block);
    size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        if (!SendAll(fd, buf.data(), got))
            break;
    std::fclose(f);
}

// Sends `greeting` on the one connection still to get it (the client's,
// never the plain reference's) when `pending` says so.
inline void GreetOnce(std::atomic<bool>& pending, int fd, const std::vector<uint8_t>& greeting = Header(3, 2, 0))
{
    if (pending.exchange(false))
        SendAll(fd, greeting.data(), greeting.size());
}

// Greets each connection with `greeting` (none when empty; with `once`, only
// the connection that finds it set), then reads whatever comes until the
// client goes.
inline std::function<void(int)> Sink(std::vector<uint8_t> greeting, std::atomic<bool>* once = nullptr)
{
    return [greeting = std::move(greeting), once](int fd) {
        if (once)
            GreetOnce(*once, fd, greeting);
        else if (!greeting.empty())
            SendAll(fd, greeting.data(), greeting.size());
        std::vector<uint8_t> buf(1 << 20);
        while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
        }
    };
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
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                m_serve(c);
                ::close(c);
            }
        });
    }
    ~Server()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    bool Ok() const { return m_ok; }

private:
    std::function<void(int)> m_serve;
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
};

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
    int count = 0;
    std::string path;
    void Raise(const std::string& p = {})
    {
        std::lock_guard<std::mutex> lock(m);
        ++count;
        path = p;
        cv.notify_all();
    }
    bool Wait(int n, std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, timeout, [&] { return count >= n; });
    }
};

// A client's connect callback: raises the signal it is given on success.
inline bool OnConnected(int code, const char*, int, void* signal)
{
    if (code == 0)
        static_cast<Signal*>(signal)->Raise();
    return true;
}

// Connects a client of any role and waits until it reports the connection.
template <class Client>
bool ConnectClient(Client& client, Signal& connected, const char* address,
                   std::chrono::seconds timeout = std::chrono::seconds(120))
{
    client.SetCallbackConnect(&OnConnected, &connected);
    return client.Connect2(address, 3000, nullptr) && connected.Wait(1, timeout);
}

inline double CpuSeconds()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Each iteration: 10 s of idling, its CPU time as a share of one core.
inline void MeasureIdleCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        state.counters["cpu_share_pct"] = 100.0 * (CpuSeconds() - cpu0) / Seconds(Clock::now() - t0);
    }
}

// Peak resident memory above the level at construction, sampled every 5 ms.
class RssWatch {
public:
    RssWatch() : m_base(Rss()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const long r = Rss();
                if (r > m_peak.load())
                    m_peak.store(r);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~RssWatch() { Stop(); }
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
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return 0;
    }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    long m_base;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Each iteration: upload() timed, with the resident memory it adds at its
// peak, then the plain copy of the same file to plainFd; the means and their
// ratio as counters (plain_copy_ms). Stops with an error when an upload fails.
template <class Upload>
void UploadVsPlainCopy(benchmark::State& state, Upload&& upload, int plainFd, const std::string& file)
{
    ClientVsPlain totals;
    for (auto _ : state) {
        RssWatch watch;
        auto t0 = Clock::now();
        const bool ok = upload();
        const double c = Seconds(Clock::now() - t0);
        totals.peakMiB = std::max(totals.peakMiB, watch.PeakMiB());
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
        t0 = Clock::now();
        SendFile(plainFd, file);
        totals.Add(state, c, Seconds(Clock::now() - t0));
    }
    totals.Report(state, "plain_copy_ms", true);
}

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
    return name;
}


}  // namespace loopbench
