// Console client costs over loopback TCP (127.0.15.x, port 62003):
//   - idle: CPU time of a connected, idle console client, as a share of one
//     core;
//   - firmware upload of 1 GiB: client time / a plain socket copy of the same
//     file, with the peak resident memory added while the upload runs.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "psclient.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kPort = 62003;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Just the header, with no body bytes after it.
std::vector<uint8_t> Established()
{
    PacketHeader h;
    h.magic = kMagicConsoleServer;
    h.setGroupCommand(4, 2);
    std::vector<uint8_t> out(kPacketHeaderSize);
    h.encode(out.data());
    return out;
}

// A loopback sink: every accepted connection gets the established event
// (when asked) and is then read to its end.
class Sink {
public:
    // The thread starts even if bind or listen failed, so the destructor can join it in either
    // case. Callers check Ok() before connecting.
    Sink(const char* address, bool greet) : m_greet(greet)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        // Set before the thread starts and not written again, so Ok() needs no lock.
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                // This is how the thread ends: the destructor shuts the listening socket down, the
                // blocked accept fails and the loop returns.
                if (c < 0)
                    return;
                if (m_greet) {
                    const auto m = Established();
                    ::send(c, m.data(), m.size(), MSG_NOSIGNAL);
                }
                // Connections are served one after another: the next accept waits until the
                // current peer has closed.
                std::vector<uint8_t> buf(1 << 20);
                while (::recv(c, buf.data(), buf.size(), 0) > 0) {
                }
                ::close(c);
            }
        });
    }
    // The shutdown must come before the join, as it is what wakes a blocked accept. It does not
    // wake a recv on an accepted connection, so the peer has to be closed first or the join waits
    // for it. The benchmarks declare the client after the sink, which destroys the client first.
    ~Sink()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    bool Ok() const { return m_ok; }

private:
    bool m_greet;
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
};

// Turns the connect callback into something a benchmark can wait for. The object is handed over as
// a raw pointer and must outlive the callbacks; both benchmarks declare it before the client for
// that reason.
struct Connected {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    static bool OnConnect(int code, const char*, int, void* self)
    {
        auto* s = static_cast<Connected*>(self);
        // Other codes leave done unset, so a refused connection shows up as a timeout in Wait().
        if (code == 0) {
            std::lock_guard<std::mutex> lock(s->m);
            s->done = true;
            s->cv.notify_all();
        }
        return true;
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before sleeping, so a callback that came before Wait() is not
        // lost. Returns false if done is still unset after 10 seconds.
        return cv.wait_for(lock, std::chrono::seconds(10), [this] { return done; });
    }
};

bool ConnectClient(CPSClient& client, Connected& connected, const char* address)
{
    // Registered before connecting, so that an early callback finds its target.
    client.SetCallbackConnect(&Connected::OnConnect, &connected);
    return client.Connect2(address, 3000, nullptr) && connected.Wait();
}

// User plus system time of the whole process, which takes in the sink threads as well as the
// client. For example 1 s user, 2 s system and 700000 microseconds in the two remainders give 3.7.
double CpuSeconds()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory above the level at construction, sampled every 5 ms.
class RssWatch {
public:
    // m_base is declared before m_peak, so it is already set when m_peak copies it. The thread
    // starts in the body, after m_stop and m_peak are initialised.
    RssWatch() : m_base(Rss()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                // A separate load and store is enough because this thread is the sole writer. A
                // peak that rises and falls between two samples is missed.
                m_peak.store(std::max(m_peak.load(), Rss()));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~RssWatch() { Stop(); }
    // Ends the sampling, so it is called once the measured work is over. The join inside Stop()
    // makes sure the last sample is in. The values are in KiB: a rise of 51200 gives 50.
    double PeakMiB()
    {
        Stop();
        return double(m_peak.load() - m_base) / 1024.0;
    }

private:
    // Finds the line that starts with "VmRSS:" and parses what follows; stol skips the blanks and
    // stops at the unit. Gives 0 when there is no such line.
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
        // Stop() runs twice when PeakMiB() was used, the second time from the destructor; joining
        // a joined thread would throw.
        if (m_thread.joinable())
            m_thread.join();
    }
    long m_base;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_ConsoleIdleCpu(benchmark::State& state)
{
    const char* address = "127.0.15.1";
    Sink sink(address, true);
    Connected connected;
    CPSClient client;
    if (!sink.Ok() || !ConnectClient(client, connected, address)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        // 0.05 s of CPU time over 10 s of wall time gives 0.5. The wall time is measured, since a
        // sleep may last longer than asked.
        state.counters["cpu_share_pct"] = 100.0 * (CpuSeconds() - cpu0) / Seconds(Clock::now() - t0);
    }
    client.Shutdown(0);
}
// One iteration is a fixed 10 s sleep. Real time is used because a sleeping thread gathers next to
// no CPU time.
BENCHMARK(BM_ConsoleIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr uint64_t kFirmwareSize = 1ull << 30;

// A sparse firmware file, read once so both copies find it in the page cache.
std::string MakeFirmwareFile()
{
    // A writable array, because mkstemp replaces the X characters in place.
    char name[] = "/tmp/bench_fw_XXXXXX";
    const int fd = ::mkstemp(name);
    // Sets the length to 1 GiB without writing data; the unwritten range reads back as zeros.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(kFirmwareSize)) != 0)
        return {};
    ::close(fd);
    // The mkstemp template has to end in the X characters, so the extension is added by a rename
    // afterwards.
    const std::string path = std::string(name) + ".bnm";
    if (std::rename(name, path.c_str()) != 0)
        return {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> buf(1 << 20);
    while (f && std::fread(buf.data(), 1, buf.size(), f) > 0) {
    }
    if (f)
        std::fclose(f);
    return path;
}

void BM_FirmwareUpload1GiB(benchmark::State& state)
{
    const std::string file = MakeFirmwareFile();
    if (file.empty()) {
        state.SkipWithError("no file");
        return;
    }
    const char* clientAddress = "127.0.15.2";
    const char* plainAddress = "127.0.15.3";
    Sink clientSink(clientAddress, true);
    Sink plainSink(plainAddress, false);
    Connected connected;
    CPSClient client;
    // Both sinks listen on the same port and differ just in loopback address, so each must have
    // bound before a connection is tried.
    if (!clientSink.Ok() || !plainSink.Ok() || !ConnectClient(client, connected, clientAddress)) {
        state.SkipWithError("no connection");
        std::remove(file.c_str());
        return;
    }
    const int plain = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    ::inet_pton(AF_INET, plainAddress, &a.sin_addr);
    ::connect(plain, reinterpret_cast<sockaddr*>(&a), sizeof a);

    double clientTotal = 0, plainTotal = 0, peak = 0;
    int n = 0;
    for (auto _ : state) {
        RssWatch watch;
        auto t0 = Clock::now();
        const bool ok = client.CtrlUpload(18, 1, 3, file.c_str(), false, 1);
        // Taken before PeakMiB(), which may wait out a 5 ms sleep of the sampler and would add
        // that to the client time.
        const double c = Seconds(Clock::now() - t0);
        peak = std::max(peak, watch.PeakMiB());
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
        // The plain copy: the file in 64 KiB blocks, each sent whole.
        t0 = Clock::now();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::vector<uint8_t> block(65536);
        size_t got;
        while (f && (got = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const uint8_t* p = block.data();
            // send may accept fewer bytes than asked, so the rest of the block is offered again
            // from where it stopped.
            while (got > 0) {
                const ssize_t w = ::send(plain, p, got, MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                p += w;
                got -= static_cast<size_t>(w);
            }
        }
        if (f)
            std::fclose(f);
        const double p = Seconds(Clock::now() - t0);
        // The loop body also holds the plain copy, so the client time is reported by hand; the
        // plain time appears in the counters alone.
        state.SetIterationTime(c);
        clientTotal += c;
        plainTotal += p;
        ++n;
    }
    // n stays 0 when the first upload fails, and the averages would then divide by zero. The ratio
    // is of the totals: 2700 ms against 1800 ms gives 1.5.
    if (n > 0) {
        state.counters["client_ms"] = 1000 * clientTotal / n;
        state.counters["plain_copy_ms"] = 1000 * plainTotal / n;
        state.counters["ratio"] = clientTotal / plainTotal;
        state.counters["peak_added_MiB"] = peak;
    }
    ::close(plain);
    client.Shutdown(0);
    std::remove(file.c_str());
}
BENCHMARK(BM_FirmwareUpload1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
