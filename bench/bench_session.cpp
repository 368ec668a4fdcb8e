// Admin session costs over loopback TCP (127.0.9.x), each against the plain
// socket code that does the same job:
//   - idle: CPU time of a connected, idle client, as a share of one core;
//   - receive: one 64 MiB message, client time / plain blocking recv loop;
//   - zip upload and export of 1 GiB, client time / plain socket copy, with
//     the peak resident memory added while the transfer runs.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "asclient.h"
#include "asclientsession.h"
#include "loopbench.h"

namespace {

using namespace loopbench;

bool OnConnect(int code, const char*, int, void* s)
{
    if (code == 0)
        static_cast<Signal*>(s)->Raise();
    return true;
}

// The session message, sent on the one connection that is still to get it:
// the client's, never the plain reference's.
void GreetOnce(std::atomic<bool>& pending, int fd)
{
    if (pending.exchange(false)) {
        const auto m = Header(3, 2, 0);
        SendAll(fd, m.data(), m.size());
    }
}

// Connects an admin client and waits for the session message.
bool ConnectClient(CASClient& client, Signal& connected, const char* address)
{
    client.SetCallbackConnect(&OnConnect, &connected);
    client.Connect2(address, 3000, nullptr);
    return connected.Wait(1);
}

// Starts a bare session and lets it settle into its receive loop.
void StartSession(CASClientSession& session, const char* address)
{
    session.IniteIP(Ip(address), 3000);
    session.Run(nullptr);
    while (!session.IsListening())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Peak resident memory above the level at construction, sampled every 5 ms.
// --- idle -------------------------------------------------------------------

void BM_SessionIdleCpu(benchmark::State& state)
{
    const char* address = "127.0.9.1";
    Server server(address, [](int fd) {
        const auto m = Header(3, 2, 0);
        SendAll(fd, m.data(), m.size());
        uint8_t b[64];
        while (::recv(fd, b, sizeof b, 0) > 0) {
        }
    });
    Signal connected;
    CASClient client;
    if (!ConnectClient(client, connected, address)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double wall = Seconds(Clock::now() - t0);
        ::getrusage(RUSAGE_SELF, &after);
        auto cpu = [](const rusage& r) {
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        state.counters["cpu_share_pct"] = 100.0 * (cpu(after) - cpu(before)) / wall;
    }
    client.Shutdown();
}
BENCHMARK(BM_SessionIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --- receive ----------------------------------------------------------------

constexpr size_t kBigMessage = 64u * 1024u * 1024u;

bool OnConnectCode(int, void*) { return true; }

bool OnRepository(int, void*, void* s)
{
    static_cast<Signal*>(s)->Raise();
    return true;
}

void BM_SessionReceive64MiB(benchmark::State& state)
{
    std::vector<uint8_t> message = Header(0, 23, static_cast<int32_t>(kBigMessage));
    message.resize(kPacketHeaderSize + kBigMessage, 0x5A);

    // Each accepted connection: the session message, then one big message
    // per byte the client side sends as a go signal.
    std::atomic<bool> established{false};
    auto serve = [&](int fd) {
        GreetOnce(established, fd);
        uint8_t go;
        while (::recv(fd, &go, 1, 0) == 1)
            if (!SendAll(fd, message.data(), message.size()))
                return;
    };
    const char* sessionAddress = "127.0.9.2";
    const char* plainAddress = "127.0.9.3";
    Server sessionServer(sessionAddress, serve);
    Server plainServer(plainAddress, serve);

    // The client: a session whose slot 2 signals a whole message.
    Signal received;
    CASClientSession session;
    session.SetCallbackCommon(&OnConnectCode, &OnRepository, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, &received);
    established = true;
    StartSession(session, sessionAddress);

    const int plain = ConnectPlain(plainAddress);
    std::vector<uint8_t> sink(message.size());
    ClientVsPlain totals;
    for (auto _ : state) {
        const char go = 1;
        auto t0 = Clock::now();
        session.SendCommand(&go, 1);
        received.Wait(totals.n + 1);
        const double c = Seconds(Clock::now() - t0);

        t0 = Clock::now();
        ::send(plain, &go, 1, 0);
        RecvAll(plain, sink.data(), sink.size());
        totals.Add(state, c, Seconds(Clock::now() - t0));
    }
    totals.Report(state, "plain_recv_ms", false);
    ::close(plain);
    session.Disconnect();
}

BENCHMARK(BM_SessionReceive64MiB)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// --- zip upload and export ----------------------------------------------------

constexpr uint64_t kZipSize = 1ull << 30;
constexpr size_t kPlainBlock = 65536;

bool OnExport(int, void*, long, std::string path, void* s)
{
    static_cast<Signal*>(s)->Raise(path);
    return true;
}

void BM_ZipUpload1GiB(benchmark::State& state)
{
    const std::string file = MakeSparseFile(kZipSize);
    if (file.empty()) {
        state.SkipWithError("no file");
        return;
    }
    // The server reads the request and the announced file bytes.
    std::atomic<bool> sendEstablished{true};
    auto sink = [&](int fd) {
        GreetOnce(sendEstablished, fd);
        std::vector<uint8_t> buf(1 << 20);
        while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
        }
    };
    const char* clientAddress = "127.0.9.4";
    const char* plainAddress = "127.0.9.5";
    Server clientServer(clientAddress, sink);
    Server plainServer(plainAddress, sink);
    Signal connected;
    CASClient client;
    if (!ConnectClient(client, connected, clientAddress)) {
        state.SkipWithError("no connection");
        return;
    }
    const int plain = ConnectPlain(plainAddress);
    ClientVsPlain totals;
    for (auto _ : state) {
        _NavigIdImportCfgUTF8 rec{};
        RssWatch watch;
        auto t0 = Clock::now();
        const bool ok = client.SendImportConfigByZip(&rec, reinterpret_cast<const uint8_t*>(file.c_str()),
                                                     file.size(), 0);
        const double c = Seconds(Clock::now() - t0);
        totals.peakMiB = std::max(totals.peakMiB, watch.PeakMiB());
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
        // Plain copy: read the file in blocks and send them.
        t0 = Clock::now();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::vector<uint8_t> block(kPlainBlock);
        size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), f)) > 0)
            SendAll(plain, block.data(), got);
        std::fclose(f);
        totals.Add(state, c, Seconds(Clock::now() - t0));
    }
    totals.Report(state, "plain_copy_ms", true);
    ::close(plain);
    client.Shutdown();
    std::remove(file.c_str());
}
BENCHMARK(BM_ZipUpload1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ZipExport1GiB(benchmark::State& state)
{
    std::vector<uint8_t> reply = Header(0, 50, 36);
    reply.resize(kPacketHeaderSize + 36, 0);
    std::memcpy(reply.data() + kPacketHeaderSize + 28, &kZipSize, 8);
    // Per go byte: the export reply and a 1 GiB body.
    std::atomic<bool> sendEstablished{true};
    auto serve = [&](int fd) {
        GreetOnce(sendEstablished, fd);
        std::vector<uint8_t> body(1 << 20, 0x33);
        uint8_t go;
        while (::recv(fd, &go, 1, 0) == 1) {
            // The plain client (go byte 2) wants the body only.
            if (go != 2 && !SendAll(fd, reply.data(), reply.size()))
                return;
            for (uint64_t left = kZipSize; left > 0; left -= body.size())
                if (!SendAll(fd, body.data(), body.size()))
                    return;
        }
    };
    const char* sessionAddress = "127.0.9.6";
    const char* plainAddress = "127.0.9.7";
    Server sessionServer(sessionAddress, serve);
    Server plainServer(plainAddress, serve);

    Signal done;
    CASClientSession session;
    session.SetCallbackCommon(&OnConnectCode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, &OnExport, &done);
    // Written to memory-backed storage where there is one, so that disk
    // write-back does not drown the difference being measured.
    const std::string dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string target = dir + "/bench_export_" + std::to_string(::getpid()) + ".zip";
    const std::string plainTarget = target + ".plain";
    session.SetFolderPathForExportZip(reinterpret_cast<const uint8_t*>(target.c_str()), target.size());
    StartSession(session, sessionAddress);
    const int plain = ConnectPlain(plainAddress);

    ClientVsPlain totals;
    for (auto _ : state) {
        const char go = 1;
        RssWatch watch;
        auto t0 = Clock::now();
        session.SendCommand(&go, 1);
        done.Wait(totals.n + 1);
        const double c = Seconds(Clock::now() - t0);
        totals.peakMiB = std::max(totals.peakMiB, watch.PeakMiB());
        if (done.path != target) {
            state.SkipWithError("export failed");
            break;
        }
        // Plain copy: receive the body and write it to a file.
        t0 = Clock::now();
        const char go2 = 2;
        ::send(plain, &go2, 1, 0);
        std::FILE* f = std::fopen(plainTarget.c_str(), "wb");
        std::vector<uint8_t> buf(kPlainBlock);
        for (uint64_t left = kZipSize; left > 0;) {
            const ssize_t r = ::recv(plain, buf.data(), std::min<uint64_t>(buf.size(), left), 0);
            if (r <= 0)
                break;
            std::fwrite(buf.data(), 1, static_cast<size_t>(r), f);
            left -= static_cast<uint64_t>(r);
        }
        std::fclose(f);
        totals.Add(state, c, Seconds(Clock::now() - t0));
    }
    totals.Report(state, "plain_copy_ms", true);
    ::close(plain);
    session.Disconnect();
    std::remove(target.c_str());
    std::remove(plainTarget.c_str());
}
BENCHMARK(BM_ZipExport1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
