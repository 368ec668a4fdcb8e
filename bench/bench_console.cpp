// Console client costs over loopback TCP (127.0.15.x, port 62003):
//   - idle: CPU time of a connected, idle console client, as a share of one
//     core;
//   - firmware upload of 1 GiB: client time / a plain socket copy of the same
//     file, with the peak resident memory added while the upload runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "loopbench.h"
#include "psclient.h"

namespace {

using namespace loopbench;

constexpr uint16_t kPort = 62003;
constexpr auto kConnectTimeout = std::chrono::seconds(10);

// The console server's first word on a connection: the established event.
std::vector<uint8_t> Established() { return Header(4, 2, 0, kMagicConsoleServer); }

void BM_ConsoleIdleCpu(benchmark::State& state)
{
    const char* address = "127.0.15.1";
    Server sink(address, Sink(Established()), kPort);
    Signal connected;
    CPSClient client;
    if (!sink.Ok() || !ConnectClient(client, connected, address, kConnectTimeout)) {
        state.SkipWithError("no connection");
        return;
    }
    MeasureIdleCpu(state);
    client.Shutdown(0);
}
BENCHMARK(BM_ConsoleIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr uint64_t kFirmwareSize = 1ull << 30;

// A sparse firmware file under the name ending the console accepts.
std::string MakeFirmwareFile()
{
    const std::string sparse = MakeSparseFile(kFirmwareSize);
    if (sparse.empty())
        return {};
    const std::string path = sparse + ".bnm";
    if (std::rename(sparse.c_str(), path.c_str()) != 0)
        return {};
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
    Server clientSink(clientAddress, Sink(Established()), kPort);
    Server plainSink(plainAddress, Sink({}), kPort);
    Signal connected;
    CPSClient client;
    if (!clientSink.Ok() || !plainSink.Ok() || !ConnectClient(client, connected, clientAddress, kConnectTimeout)) {
        state.SkipWithError("no connection");
        std::remove(file.c_str());
        return;
    }
    const int plain = ConnectPlain(plainAddress, kPort);

    UploadVsPlainCopy(state, [&] { return client.CtrlUpload(18, 1, 3, file.c_str(), false, 1); }, plain, file);
    ::close(plain);
    client.Shutdown(0);
    std::remove(file.c_str());
}
BENCHMARK(BM_FirmwareUpload1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
