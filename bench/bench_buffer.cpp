// CMIRELBuffer growth while a message of 1 KiB .. 64 MiB is assembled, the
// way a receive loop fills it: in socket-sized pieces into a fresh buffer,
// in one push, and into a reused buffer whose storage clear() kept.
#include "mirelbuffer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// With a multiplier of 8 the library runs both ends and the powers of 8 between them: 1024, 4096,
// 32768 and so on up to 16777216, then 67108864.
constexpr int64_t kMin = 1 << 10;
constexpr int64_t kMax = 64 << 20;
constexpr uint32_t kPiece = 64 << 10;  // one socket read

const std::vector<uint8_t>& Source()
{
    // Built on the first call and kept for the process. Each benchmark calls Source() before its
    // loop so that filling 64 MiB is not timed.
    static const std::vector<uint8_t> bytes(kMax, 0x5A);
    return bytes;
}

void PushInPieces(CMIRELBuffer& buffer, uint32_t size)
{
    const uint8_t* src = Source().data();
    for (uint32_t done = 0; done < size;) {
        // The last piece is whatever is left: 1 KiB goes in as one push of 1024 bytes, 64 MiB as
        // 1024 pushes of 65536. The subtraction cannot wrap because done < size here.
        const uint32_t n = size - done < kPiece ? size - done : kPiece;
        if (!buffer.push(src + done, n)) return;
        done += n;
    }
}

void BM_BufferPushPiecesFresh(benchmark::State& state)
{
    const auto size = static_cast<uint32_t>(state.range(0));
    Source();
    uint32_t capacity = 0;
    for (auto _ : state) {
        // Constructed inside the timed loop, so growth from empty and the release of the storage
        // both count.
        CMIRELBuffer buffer;
        PushInPieces(buffer, size);
        benchmark::DoNotOptimize(buffer.data());
        // Read before the buffer is destroyed; the value of the last iteration is reported.
        capacity = buffer.capacity();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.counters["capacity_over_size"] = static_cast<double>(capacity) / size;
}

void BM_BufferPushWholeFresh(benchmark::State& state)
{
    const auto size = static_cast<uint32_t>(state.range(0));
    Source();
    for (auto _ : state) {
        CMIRELBuffer buffer;
        buffer.push(Source().data(), size);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_BufferPushPiecesReused(benchmark::State& state)
{
    const auto size = static_cast<uint32_t>(state.range(0));
    Source();
    // Lives across iterations, so only the first fill starts from a new buffer.
    CMIRELBuffer buffer;
    for (auto _ : state) {
        buffer.clear();
        PushInPieces(buffer, size);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(BM_BufferPushPiecesFresh)->RangeMultiplier(8)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferPushWholeFresh)->RangeMultiplier(8)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferPushPiecesReused)->RangeMultiplier(8)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

}  // namespace
