// The refresh of the repository tree after a navigator reply, against the
// cost of copying the same reply's holder tree for the GUI thread.
//
// Shapes: 1,000 / 10,000 / 100,000 configurations, in one set or spread over
// 100 sets of one project.
//   BM_CopyNavigatorTree  the bridge's copy of the holder tree
//   BM_MergeUnchanged     merge of a reply equal to what the model shows
//   BM_MergeOneAdded      merge of a reply with one configuration more
//   BM_RefreshUnchanged   the window's whole walk: items built from the copy,
//                         then merged
#include <benchmark/benchmark.h>

#include "dirnavigatorfactory.h"
#include "dirnavigatornodes.h"
#include "navigatornodecopy.h"
#include "treemodel.h"

namespace {

using Owned = MirelServerItem::Owned;

// The three numbers land in separate GUID fields, so each project, set and configuration gets its
// own GUID as long as project and set fit in 16 bits. Levels above the configuration pass 0 for
// what they lack: set 3 is (1, 3, 0).
std::string GuidText(uint32_t project, uint32_t set, uint32_t config)
{
    _GUID g{};
    g.Data1 = config;
    g.Data2 = static_cast<uint16_t>(set);
    g.Data3 = static_cast<uint16_t>(project);
    g.Data4[0] = 0x5A;
    return UuidToStdString(g);
}

// A reply as the library hands it over: project 1 with `sets` sets sharing
// `configs` configurations.
struct HolderTree {
    // Owned by this struct and released once in the destructor. A copied HolderTree would share
    // the pointer, so the benchmarks keep the trees as named locals.
    BaseHolder* root = nullptr;
    HolderTree(int configs, int sets, int extraConfigs = 0)
    {
        root = new RootHolder(0, "", "", "");
        auto* project = new ProgectHolder(1, "Проект 1", "Описание проекта", GuidText(1, 0, 0));
        root->AddChild(project);
        const int total = configs + extraConfigs;
        int made = 0;
        for (int s = 0; s < sets; ++s) {
            const uint32_t setId = static_cast<uint32_t>(s + 1);
            auto* set = new ConfigSetHolder(setId, "Набор " + std::to_string(setId), "Описание набора",
                                            GuidText(1, setId, 0));
            project->AddChild(set);
            // The remainder goes to the last set. 1,001 configurations over 100 sets give 10 in
            // each set and 11 in the last, so an extra configuration comes at the very end and
            // every other node stays equal to the tree without it.
            const int here = total / sets + (s == sets - 1 ? total % sets : 0);
            for (int c = 0; c < here; ++c, ++made) {
                const uint32_t cfg = static_cast<uint32_t>(made + 1);
                // The first configuration of the tree gets the active flag on top of its number: 1
                // becomes 0x10001. Its texts and GUID keep the plain 1.
                set->AddChild(new ConfigHolder(cfg | (made == 0 ? 0x10000u : 0u),
                                               "Конфигурация " + std::to_string(cfg),
                                               "Описание конфигурации " + std::to_string(cfg),
                                               GuidText(1, setId, cfg)));
            }
        }
    }
    ~HolderTree() { ReleaseNavigatorTree(root); }
};

// The window's walk: one received project item per project node.
std::vector<Owned> BuildItems(const NavigatorNodeCopy& root, MirelServerItem* modelRoot)
{
    std::vector<Owned> projects;
    for (const NavigatorNodeCopy& p : root.children) {
        // The model's root is given as the parent, but the item is not in the model yet: the
        // returned vector owns it until Merge hands it over.
        auto pi = std::make_unique<MirelServerItem>(MSI_PROJECT, modelRoot);
        pi->projectId = p.id;
        pi->SetName(p.description);
        pi->SetDescription(p.descriptionEx);
        pi->guid = Str2Uuid(p.guidText.c_str());
        for (const NavigatorNodeCopy& s : p.children) {
            auto si = std::make_unique<MirelServerItem>(MSI_SET, pi.get());
            si->projectId = p.id;
            si->setId = s.id;
            si->SetName(s.description);
            si->SetDescription(s.descriptionEx);
            si->guid = Str2Uuid(s.guidText.c_str());
            for (const NavigatorNodeCopy& c : s.children) {
                auto ci = std::make_unique<MirelServerItem>(MSI_CONFIG, si.get());
                ci->projectId = p.id;
                ci->setId = s.id;
                // The received id carries number and active flag together, and these two lines
                // split them: anything above the mask means active, the bits under it are the
                // number.
                ci->configId = c.id & NavigatorNodeCopy::kConfigIdMask;
                ci->active = c.id > NavigatorNodeCopy::kConfigIdMask;
                ci->SetName(c.description);
                ci->SetDescription(c.descriptionEx);
                ci->guid = Str2Uuid(c.guidText.c_str());
                si->appendChild(ci);
            }
            // A set is attached once its configurations are complete, and a project joins the
            // vector once its sets are, so Merge gets whole subtrees.
            Owned set = std::move(si);
            pi->appendChild(set);
        }
        projects.push_back(std::move(pi));
    }
    return projects;
}

// Consumes the items: the vector comes by value and each project is moved into the model, so every
// merge needs a freshly built batch. All projects of a reply go between one BeginUpdate and one
// FinishUpdate.
void Merge(TreeModel& model, std::vector<Owned> projects)
{
    model.BeginUpdate();
    for (Owned& x : projects) {
        int row = -1;
        bool changed = false;
        // The search has to come before the move below, because it reads the item. Its result, the
        // row and the changed flag are then passed on to AddParent unaltered.
        const MSIFind found = model.FindProject(*x, row, changed);
        model.AddParent(std::move(x), found, row, changed);
    }
    model.FinishUpdate();
}

// Six runs per benchmark. The configuration count comes first and is read as range(0), the set
// count second as range(1); swapping them here would swap them in every benchmark.
void Shapes(benchmark::internal::Benchmark* b)
{
    for (int sets : {1, 100})
        for (int configs : {1000, 10000, 100000})
            b->Args({configs, sets});
    b->Unit(benchmark::kMillisecond);
}

void BM_CopyNavigatorTree(benchmark::State& state)
{
    HolderTree tree(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        NavigatorTree copy = CopyNavigatorTree(tree.root);
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        // Freed while the clock is stopped, so that the figure holds the copying alone.
        copy.reset();
        state.ResumeTiming();
    }
    // An item is a configuration; the project and the sets are not counted.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyNavigatorTree)->Apply(Shapes);

void BM_MergeUnchanged(benchmark::State& state)
{
    HolderTree tree(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const NavigatorTree copy = CopyNavigatorTree(tree.root);
    TreeModel model;
    // Filled from the same copy before the loop, so that the first timed merge already meets an
    // equal tree.
    Merge(model, BuildItems(*copy, model.RootItem()));
    for (auto _ : state) {
        state.PauseTiming();
        // Merge uses up its items, so they are rebuilt each time, outside the timing.
        std::vector<Owned> received = BuildItems(*copy, model.RootItem());
        state.ResumeTiming();
        Merge(model, std::move(received));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeUnchanged)->Apply(Shapes);

void BM_MergeOneAdded(benchmark::State& state)
{
    const int configs = static_cast<int>(state.range(0));
    const int sets = static_cast<int>(state.range(1));
    // Both trees number their nodes alike, so they differ in exactly one configuration, the last
    // of the last set.
    HolderTree baseTree(configs, sets), grownTree(configs, sets, 1);
    const NavigatorTree base = CopyNavigatorTree(baseTree.root);
    const NavigatorTree grown = CopyNavigatorTree(grownTree.root);
    TreeModel model;
    Merge(model, BuildItems(*base, model.RootItem()));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Owned> received = BuildItems(*grown, model.RootItem());
        state.ResumeTiming();
        Merge(model, std::move(received));
        state.PauseTiming();
        // Merging the base tree again, untimed, takes the model back to its starting content.
        // Without it only the first iteration would add anything.
        Merge(model, BuildItems(*base, model.RootItem()));
        state.ResumeTiming();
    }
    // Both trees have one project, so any other number of top rows means that the figures describe
    // a broken model.
    if (model.rowCount() != 1)
        state.SkipWithError("the merge lost the project");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeOneAdded)->Apply(Shapes);

// Nothing is paused here: building the items counts too, so the distance to BM_MergeUnchanged is
// roughly the price of BuildItems.
void BM_RefreshUnchanged(benchmark::State& state)
{
    HolderTree tree(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const NavigatorTree copy = CopyNavigatorTree(tree.root);
    TreeModel model;
    Merge(model, BuildItems(*copy, model.RootItem()));
    for (auto _ : state)
        Merge(model, BuildItems(*copy, model.RootItem()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshUnchanged)->Apply(Shapes);

}  // namespace
