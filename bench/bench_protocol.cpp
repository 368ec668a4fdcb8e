// The admin client's navigator reply handling: a full-tree reply of 1,000,
// 10,000 and 100,000 configurations (projects x sets x configurations, as a
// server writes it) run through the client's reply handler (summary, tree
// parse, callback that walks the tree, release), against a plain scan of the
// same text for "|".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "asclient.h"
#include "baseholder.h"

namespace {

std::string Record(uint32_t id, const std::string& desc)
{
    // The id is padded to ten characters, the width of the largest 32-bit value, so the text is 12
    // characters plus the terminator: 7 becomes "[         7]".
    char head[16];
    std::snprintf(head, sizeof head, "[%10u]", id);
    return std::string(head) + "[" + ProcPackCharToHex(desc) + "][" + ProcPackCharToHex("описание") + "][" +
           ProcPackCharToHex("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}") + "]";
}

// A navigator reply (group 0 command 0) holding `configs` configurations in
// 10 projects of 10 configuration sets each.
void BuildReply(CMIRELBuffer& message, int configs)
{
    // A node is "(|", its letter, a space, the record, "|", its children and ")". The letters q,
    // w, e and r mark the four levels from the root down.
    std::string tree = "(|q " + Record(0, "Репозиторий") + "|";
    uint32_t id = 1;
    // 1000 configurations give 10 per set and 1 + 10 + 100 + 1000 = 1111 nodes. Below 100 each set
    // still gets one.
    const int perSet = std::max(1, configs / 100);
    for (int p = 0; p < 10; ++p) {
        tree += "(|w " + Record(id++, "Проект " + std::to_string(p)) + "|";
        for (int s = 0; s < 10; ++s) {
            tree += "(|e " + Record(id++, "Набор " + std::to_string(s)) + "|";
            for (int c = 0; c < perSet; ++c)
                tree += "(|r " + Record(id++, "Конфигурация " + std::to_string(c)) + "|)";
            tree += ")";
        }
        tree += ")";
    }
    tree += ")";
    PacketHeader h;
    h.magic = kMagicAdminServer;
    h.setGroupCommand(0, 0);
    // Counts the tree without the header, so the header can be encoded only once the text is
    // complete.
    h.length = static_cast<int32_t>(tree.size());
    uint8_t head[kPacketHeaderSize];
    h.encode(head);
    message.push(head, sizeof head);
    message.push(tree.data(), static_cast<uint32_t>(tree.size()));
}

// Counts the node itself and everything below it; node must not be null. The recursion goes as
// deep as the tree, four levels here.
size_t CountNodes(BaseHolder* node)
{
    size_t n = 1;
    for (BaseHolder* c : node->GetChildren())
        n += CountNodes(c);
    return n;
}

// Carries the count from the callback to the benchmark, which reads it after the loop.
size_t g_nodes = 0;
int g_ud;

bool OnNavigator(int, void*, void* root, void*)
{
    g_nodes = root ? CountNodes(static_cast<BaseHolder*>(root)) : 0;
    return true;
}

void BM_NavigatorReply(benchmark::State& state)
{
    CMIRELBuffer message;
    BuildReply(message, static_cast<int>(state.range(0)));
    CASClient client;
    // g_ud serves just as an address to pass along; its value is not read.
    client.SetCallbackNavigator(&OnNavigator, &g_ud);
    for (auto _ : state)
        client.ASRunGetNavigTree(0, &message);
    state.counters["nodes"] = static_cast<double>(g_nodes);
    // The rate of nodes over all iterations, inverted, is the time per node in seconds. The
    // library prints it with a unit prefix, so 250n means 250 ns.
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(g_nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * message.size());
}
BENCHMARK(BM_NavigatorReply)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainScanForBar(benchmark::State& state)
{
    CMIRELBuffer message;
    BuildReply(message, static_cast<int>(state.range(0)));
    const char* text = reinterpret_cast<const char*>(message.data()) + kPacketHeaderSize;
    const size_t size = message.size() - kPacketHeaderSize;
    size_t bars = 0;
    for (auto _ : state) {
        bars = 0;
        const char* p = text;
        const char* end = text + size;
        // Each search resumes one past the last hit. After a hit on the final byte the length is
        // 0, memchr returns null and the loop ends.
        while ((p = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)))) != nullptr) {
            ++bars;
            ++p;
        }
        benchmark::DoNotOptimize(bars);
    }
    // Each node writes two bars, one after its "(" and one after its record, so 2222 bars are 1111
    // nodes. This holds as long as the packed fields contain no bar themselves.
    const double nodes = static_cast<double>(bars / 2);
    state.counters["nodes"] = nodes;
    state.counters["ns_per_node"] =
        benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_PlainScanForBar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
