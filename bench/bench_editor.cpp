// Editor session costs over loopback TCP (127.0.9.2x):
//   - idle: CPU time of a connected, idle editor client together with a
//     connected admin client, as a share of one core;
//   - the workstation file upload of 1 GiB, client time / plain socket copy,
//     with the peak resident memory added while it runs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "asclient.h"
#include "esclient.h"
#include "loopbench.h"

namespace {

using namespace loopbench;

constexpr uint16_t kEditorPort = 62002;
constexpr uint64_t kFileSize = 1ull << 30;

// Only code 0 raises the signal; any other result leaves Connect() waiting on it.
bool OnConnect(int code, const char*, int, void* s)
{
    if (code == 0)
        static_cast<Signal*>(s)->Raise();
    return true;
}

// Greets each connection with the session message of its role, then reads
// whatever comes until the client goes.
std::function<void(int)> Sink(uint16_t magic, std::atomic<bool>* greet = nullptr)
{
    // The flag is captured as a pointer, so it must outlive each server that runs this handler.
    return [magic, greet](int fd) {
        // Without a flag each connection is greeted. With one, exchange hands out the old value:
        // the first connection gets true and the message, later ones get false and none, even
        // across servers that share the flag.
        if (!greet || greet->exchange(false)) {
            const auto m = Header(3, 2, 0, magic);
            SendAll(fd, m.data(), m.size());
        }
        std::vector<uint8_t> buf(1 << 20);
        while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
        }
    };
}

// Works for both client types, which offer the same two calls. The result of Connect2 is not used:
// success means that the callback raised the signal, and the callback is set first so that it
// cannot be missed.
template <class Client>
bool Connect(Client& client, Signal& connected, const char* address)
{
    client.SetCallbackConnect(&OnConnect, &connected);
    client.Connect2(address, 3000, nullptr);
    return connected.Wait(1);
}

void BM_EditorIdleCpu(benchmark::State& state)
{
    Server editorServer("127.0.9.20", Sink(kMagicEditorServer), kEditorPort);
    Server adminServer("127.0.9.21", Sink(kMagicAdminServer));
    Signal editorUp, adminUp;
    CESClient editor;
    CASClient admin;
    // The measurement is of both clients together, so one failed connection skips it.
    if (!Connect(editor, editorUp, "127.0.9.20") || !Connect(admin, adminUp, "127.0.9.21")) {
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
        // Adds user and system time in seconds. getrusage covers the whole process, so the server
        // threads are part of the share too.
        auto cpu = [](const rusage& r) {
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        state.counters["cpu_share_pct"] = 100.0 * (cpu(after) - cpu(before)) / wall;
    }
    editor.Shutdown();
    admin.Shutdown();
}
BENCHMARK(BM_EditorIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_EditorSendFile1GiB(benchmark::State& state)
{
    char dir[] = "/tmp/bench_editor_XXXXXX";
    const std::string sparse = MakeSparseFile(kFileSize);
    // mkdtemp rewrites the X characters of dir in place, so dir holds the real path from here on.
    if (!::mkdtemp(dir) || sparse.empty()) {
        state.SkipWithError("no file");
        return;
    }
    // SendObjectFile is given no path, just an extension; the folder is set separately through
    // SetFolderPathForTx. The file therefore has to be in dir before the first upload.
    const std::string file = std::string(dir) + "/config.bin";
    std::rename(sparse.c_str(), file.c_str());
    // Shared by both servers and good for one greeting. The client connects first and uses it up,
    // so the plain connection made later gets no message. Declared before the servers, hence
    // destroyed after them.
    std::atomic<bool> greet{true};
    Server clientServer("127.0.9.22", Sink(kMagicEditorServer, &greet), kEditorPort);
    Server plainServer("127.0.9.23", Sink(kMagicEditorServer, &greet), kEditorPort);
    Signal connected;
    CESClient client;
    if (!Connect(client, connected, "127.0.9.22") || !client.SetFolderPathForTx(dir)) {
        state.SkipWithError("no connection");
        return;
    }
    const int plain = ConnectPlain("127.0.9.23", kEditorPort);
    constexpr size_t kPlainBlock = 65536;
    ClientVsPlain totals;
    for (auto _ : state) {
        RssWatch watch;
        auto t0 = Clock::now();
        const bool ok = client.SendObjectFile(121, _GUID{}, 24, ".bin");
        // Taken before the memory watch is read, so that stopping the watch does not count as
        // upload time.
        const double c = Seconds(Clock::now() - t0);
        totals.peakMiB = std::max(totals.peakMiB, watch.PeakMiB());
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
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
    // The file goes first because rmdir removes only an empty directory.
    std::remove(file.c_str());
    ::rmdir(dir);
}
// Manual time, because each iteration also runs the plain copy, which is not part of the client's
// time.
BENCHMARK(BM_EditorSendFile1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
