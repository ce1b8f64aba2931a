// The settings store with a pad of many lines: n keys Text/Line_0 .. Text/Line_{n-1} under
// one node, stored, read back, and the tree saved to a file and loaded again. Each stage
// should grow linearly with n. Keys and texts are made before timing starts, so that the
// figures are the store's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/KConfig.h"

namespace {

struct PadLines {
    std::vector<KString> keys, texts;
    explicit PadLines(int n) {
        for (int i = 0; i < n; ++i) {
            keys.push_back(KString::Format("Text/Line_%d", i));
            texts.push_back(KString::Format("x%d = 'ab' + sqrt(%d) * 2", i, i));
        }
    }
};

std::string TempFile() {
    char pattern[] = "/tmp/lintrel-bench-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return pattern;
}

void StoreAll(KConfig& config, const PadLines& pad) {
    for (size_t i = 0; i < pad.keys.size(); ++i)
        config.SetString(pad.keys[i], pad.texts[i], -1);
}

void BM_SetString(benchmark::State& state) {
    PadLines pad(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KConfig config;
        StoreAll(config, pad);
        benchmark::DoNotOptimize(config.layers[3].tree->root.get());
    }
    state.SetComplexityN(state.range(0));
}

void BM_GetString(benchmark::State& state) {
    PadLines pad(static_cast<int>(state.range(0)));
    KConfig config;
    StoreAll(config, pad);
    for (auto _ : state) {
        for (const KString& key : pad.keys)
            benchmark::DoNotOptimize(config.GetString(key, "", -1));
    }
    state.SetComplexityN(state.range(0));
}

void BM_SaveAndLoad(benchmark::State& state) {
    PadLines pad(static_cast<int>(state.range(0)));
    KConfig config;
    StoreAll(config, pad);
    KConfigTree& tree = *config.layers[3].tree;
    std::string path = TempFile();
    for (auto _ : state) {
        if (!tree.Save(path.c_str()).Ok()) state.SkipWithError("save failed");
        KConfigTree back;
        if (!back.Load(path.c_str()).Ok()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.root.get());
    }
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
}

// The whole round trip of a pad: store every line, read every line, save, load.
void BM_RoundTrip(benchmark::State& state) {
    PadLines pad(static_cast<int>(state.range(0)));
    std::string path = TempFile();
    for (auto _ : state) {
        {
            KConfig config;
            StoreAll(config, pad);
            for (const KString& key : pad.keys)
                benchmark::DoNotOptimize(config.GetString(key, "", -1));
            if (!config.layers[3].tree->Save(path.c_str()).Ok()) state.SkipWithError("save failed");
            config.DiscardChanges();
        }
        KConfigTree back;
        if (!back.Load(path.c_str()).Ok()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.root.get());
    }
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SetString)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_GetString)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SaveAndLoad)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RoundTrip)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
