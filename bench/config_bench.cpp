// The settings store with a pad of many lines: n keys Text/Line_0 .. Text/Line_{n-1} under
// one node, stored, read back, and the tree saved to a file and loaded again. Each stage
// should grow linearly with n.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/KConfig.h"

namespace {

KString LineKey(int i) {
    return KString::Format("Text/Line_%d", i);
}
KString LineText(int i) {
    return KString::Format("x%d = 'ab' + sqrt(%d) * 2", i, i);
}

std::string TempFile() {
    char pattern[] = "/tmp/lintrel-bench-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return pattern;
}

void BM_SetString(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        KConfig config;
        for (int i = 0; i < n; ++i)
            config.SetString(LineKey(i), LineText(i), -1);
        benchmark::DoNotOptimize(config.layers[3].tree->root.get());
    }
    state.SetComplexityN(n);
}

void BM_GetString(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KConfig config;
    for (int i = 0; i < n; ++i)
        config.SetString(LineKey(i), LineText(i), -1);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(config.GetString(LineKey(i), "", -1));
    }
    state.SetComplexityN(n);
}

void BM_SaveAndLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KConfigTree tree;
    for (int i = 0; i < n; ++i)
        tree.FindPath(LineKey(i), true)->value = LineText(i);
    std::string path = TempFile();
    for (auto _ : state) {
        if (!tree.Save(path.c_str()).Ok()) state.SkipWithError("save failed");
        KConfigTree back;
        if (!back.Load(path.c_str()).Ok()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.root.get());
    }
    std::remove(path.c_str());
    state.SetComplexityN(n);
}

// The whole round trip of a pad: store every line, read every line, save, load.
void BM_RoundTrip(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string path = TempFile();
    for (auto _ : state) {
        {
            KConfig config;
            for (int i = 0; i < n; ++i)
                config.SetString(LineKey(i), LineText(i), -1);
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(config.GetString(LineKey(i), "", -1));
            if (!config.layers[3].tree->Save(path.c_str()).Ok()) state.SkipWithError("save failed");
        }
        KConfigTree back;
        if (!back.Load(path.c_str()).Ok()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.root.get());
    }
    std::remove(path.c_str());
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_SetString)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_GetString)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_SaveAndLoad)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_RoundTrip)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
