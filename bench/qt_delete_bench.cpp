// Deleting a whole long pad: select all and Delete in a pad of 30,000 and of 100,000 lines in
// the pad's own window (bench/big_pad_window.h), then the close, which stores the one line left
// and removes every other line key before it writes the file. Reported: the close's wall time
// (the goal is at most half a second for 100,000 lines, where each key once cost a walk over
// all the others). The window is built anew, untimed, for every iteration.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/big_pad_window.h"

namespace {

void CloseAfterDeletingEverything(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bigpad::KBigPadWindow pad(true, lines);
        pad.DeleteEverything();
        QApplication::processEvents();
        if (pad.Editor().document()->blockCount() != 1) {
            state.SkipWithError("the text was not deleted");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool closed = pad.Window().SaveAndClose(false);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!closed) state.SkipWithError("the pad did not close");
    }
}

BENCHMARK(CloseAfterDeletingEverything)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks(argc, argv);
}
