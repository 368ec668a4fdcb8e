// Editor session costs over loopback TCP (127.0.9.2x):
//   - idle: CPU time of a connected, idle editor client together with a
//     connected admin client, as a share of one core;
//   - the workstation file upload of 1 GiB, client time / plain socket copy,
//     with the peak resident memory added while it runs.
#include <benchmark/benchmark.h>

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

// The session message a role's server opens each connection with.
std::vector<uint8_t> Greeting(uint16_t magic) { return Header(3, 2, 0, magic); }

void BM_EditorIdleCpu(benchmark::State& state)
{
    Server editorServer("127.0.9.20", Sink(Greeting(kMagicEditorServer)), kEditorPort);
    Server adminServer("127.0.9.21", Sink(Greeting(kMagicAdminServer)));
    Signal editorUp, adminUp;
    CESClient editor;
    CASClient admin;
    if (!ConnectClient(editor, editorUp, "127.0.9.20") || !ConnectClient(admin, adminUp, "127.0.9.21")) {
        state.SkipWithError("no connection");
        return;
    }
    MeasureIdleCpu(state);
    editor.Shutdown();
    admin.Shutdown();
}
BENCHMARK(BM_EditorIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_EditorSendFile1GiB(benchmark::State& state)
{
    char dir[] = "/tmp/bench_editor_XXXXXX";
    const std::string sparse = MakeSparseFile(kFileSize);
    if (!::mkdtemp(dir) || sparse.empty()) {
        state.SkipWithError("no file");
        return;
    }
    const std::string file = std::string(dir) + "/config.bin";
    std::rename(sparse.c_str(), file.c_str());
    std::atomic<bool> greet{true};
    Server clientServer("127.0.9.22", Sink(Greeting(kMagicEditorServer), &greet), kEditorPort);
    Server plainServer("127.0.9.23", Sink(Greeting(kMagicEditorServer), &greet), kEditorPort);
    Signal connected;
    CESClient client;
    if (!ConnectClient(client, connected, "127.0.9.22") || !client.SetFolderPathForTx(dir)) {
        state.SkipWithError("no connection");
        return;
    }
    const int plain = ConnectPlain("127.0.9.23", kEditorPort);
    UploadVsPlainCopy(state, [&] { return client.SendObjectFile(121, _GUID{}, 24, ".bin"); }, plain, file);
    ::close(plain);
    client.Shutdown();
    std::remove(file.c_str());
    ::rmdir(dir);
}
BENCHMARK(BM_EditorSendFile1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
