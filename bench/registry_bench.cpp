// Settings trees in the SQLite registry hive: a pad of n lines (Text/Line_0 ..) with its
// window and cursor keys saved to "HKCU:Software/Lintrel" and loaded back into a fresh
// tree. Both should grow linearly with n: every key's entries are listed by one query, not
// one per index. The hive lives in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "config/KConfigTree.h"
#include "config/registry/RegistryHives.h"

namespace {

const char* const kLocation = "HKCU:Software/Lintrel";

// A temporary hive for one benchmark, removed at the end.
class BenchHive {
public:
    BenchHive() {
        char pattern[] = "/tmp/lintrel-bench-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        SetHivePath(HV_CurrentUser, (folder + "/Registry.sqlite3").c_str());
    }
    ~BenchHive() {
        SetHivePath(HV_CurrentUser, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchHive(const BenchHive&) = delete;
    BenchHive& operator=(const BenchHive&) = delete;

private:
    std::string folder;
};

void FillPad(KConfigTree& tree, int lines) {
    for (const char* key : {"Window/X", "Window/Y", "Window/W", "Window/H"})
        tree.FindPath(key, true)->value = "100";
    tree.FindPath("Cursor/Start", true)->value = "0";
    tree.FindPath("Cursor/End", true)->value = "0";
    tree.FindPath("Text/Lines", true)->value = KString::Format("%d", lines);
    for (int i = 0; i < lines; ++i)
        tree.FindPath(KString::Format("Text/Line_%d", i), true)->value =
            KString::Format("x%d = 'ab' + sqrt(%d) * 2", i, i);
}

void BM_RegistrySave(benchmark::State& state) {
    BenchHive hive;
    KConfigTree tree;
    FillPad(tree, static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!tree.Save(kLocation).Ok()) state.SkipWithError("save failed");
    state.SetComplexityN(state.range(0));
}

void BM_RegistryLoad(benchmark::State& state) {
    BenchHive hive;
    {
        KConfigTree tree;
        FillPad(tree, static_cast<int>(state.range(0)));
        if (!tree.Save(kLocation).Ok()) state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        KConfigTree tree;
        if (!tree.Load(kLocation).Ok()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tree.root.get());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_RegistrySave)->RangeMultiplier(8)->Range(64, 32768)->Complexity();
BENCHMARK(BM_RegistryLoad)->RangeMultiplier(8)->Range(64, 32768)->Complexity();

}  // namespace
