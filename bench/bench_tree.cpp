// Navigator tree parse: a full navigator reply of a repository with 1,000 to
// 100,000 configurations (projects x configuration sets x configurations),
// parsed and released, against a plain scan of the same bytes for "|".
#include "dirnavigatorfactory.h"
#include "dirnavigatornodes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSetsPerProject = 10;
constexpr int kConfigsPerSet = 10;
constexpr size_t kReplyTreeStart = 24;  // the full name space: header only

std::string Record(unsigned id, const std::string& name, const std::string& description, unsigned serial)
{
    // The text is 38 characters plus the terminator. The product wraps at 32 bits, which is well
    // defined for unsigned values, and the odd factor keeps it different for different serials.
    // Serial 1 gives "{00000001-1c2d-4e5f-8a9b-00009e3779b1}".
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08x-1c2d-4e5f-8a9b-%012x}", serial, serial * 2654435761u);
    const NodeRecordFields fields{id, ProcPackCharToHex(name), ProcPackCharToHex(description),
                                  ProcPackCharToHex(guid), kNodeFailureMark};
    return WriteNodeRecord(fields, false);
}

// Leaves the node open: the caller appends the children and then the ")" that closes it. A missing
// one would shift the nesting of all that follows.
void AppendOpen(std::string& text, char letter, const std::string& record)
{
    text += "(|";
    text += letter;
    // The text holds zero bytes from here on, so it has to be passed with its size and not as a C
    // string.
    text += '\0';  // the server's ignored character
    text += record;
    text += '|';
}

// The whole message: a zero header, then the tree as a server writes it.
std::string NavigatorReply(int configurations)
{
    // Rounds down to whole projects of 100 configurations, with at least one: 1000 gives 10, 1050
    // also 10, and 50 gives 1.
    const int projects = std::max(1, configurations / (kSetsPerProject * kConfigsPerSet));
    std::string text(kReplyTreeStart, '\0');
    // Runs on through all levels, so no two nodes of a reply share a guid. The ids, by contrast,
    // start again within each parent.
    unsigned serial = 1;
    AppendOpen(text, 'q', Record(0, "Репозиторий", "", serial++));
    for (int p = 0; p < projects; ++p) {
        AppendOpen(text, 'w', Record(p + 1, "Проект " + std::to_string(p + 1), "Объект связи", serial++));
        for (int s = 0; s < kSetsPerProject; ++s) {
            AppendOpen(text, 'e',
                       Record(s + 1, "Набор конфигураций " + std::to_string(s + 1), "Описание набора", serial++));
            for (int c = 0; c < kConfigsPerSet; ++c) {
                // The first configuration of each set gets bit 16 as well, so its id is 65537; the
                // others are 2 to 10.
                const unsigned id = static_cast<unsigned>(c + 1) | (c == 0 ? 0x10000u : 0u);
                AppendOpen(text, 'r', Record(id, "Конфигурация " + std::to_string(c + 1), "Рабочая", serial++));
                // A configuration has no children and is closed at once.
                text += ')';
            }
            text += ')';
        }
        text += ')';
    }
    text += ')';
    return text;
}

// Each size is built once and kept, so repeated runs and both benchmarks read the same bytes. The
// reference stays valid when other sizes are added, because map elements do not move.
const std::string& CachedReply(int configurations)
{
    static std::map<int, std::string> replies;
    auto it = replies.find(configurations);
    if (it == replies.end())
        it = replies.emplace(configurations, NavigatorReply(configurations)).first;
    return it->second;
}

// Must follow the shape NavigatorReply() builds. For 1000 configurations it is 1 + 10 * (1 + 10 *
// 11) = 1111, and for 100000 it is 111001.
int64_t NodeCount(int configurations)
{
    const int64_t projects = std::max(1, configurations / (kSetsPerProject * kConfigsPerSet));
    return 1 + projects * (1 + kSetsPerProject * (1 + kConfigsPerSet));
}

void SetCounters(benchmark::State& state, const std::string& reply, int64_t nodes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The complexity fit is made against nodes and not against the configuration argument.
    state.SetComplexityN(nodes);
}

void BM_TreeParseNavigatorReply(benchmark::State& state)
{
    // Done before the first parse and outside the timed loop.
    RegisterNavigatorNodeCreators();
    const int configurations = static_cast<int>(state.range(0));
    const std::string& reply = CachedReply(configurations);
    for (auto _ : state) {
        BaseHolder* root = RestoreNavigatorTree(reply.data(), reply.size(), kReplyTreeStart);
        benchmark::DoNotOptimize(root);
        // Released in the same iteration, so the time covers building and freeing the tree, and
        // trees do not pile up.
        ReleaseNavigatorTree(root);
    }
    SetCounters(state, reply, NodeCount(configurations));
}

void BM_TreeScanForBars(benchmark::State& state)
{
    const int configurations = static_cast<int>(state.range(0));
    const std::string& reply = CachedReply(configurations);
    for (auto _ : state) {
        // Starts behind the header, at the offset the parser is given, so both benchmarks cover
        // the same bytes.
        const auto bars = std::count(reply.begin() + kReplyTreeStart, reply.end(), '|');
        benchmark::DoNotOptimize(bars);
    }
    SetCounters(state, reply, NodeCount(configurations));
}

}  // namespace

// The three sizes are fitted to a linear cost; a large fitting error would mean that the time per
// node changes with the size of the tree.
BENCHMARK(BM_TreeParseNavigatorReply)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_TreeScanForBars)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
