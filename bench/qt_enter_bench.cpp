// Enter in a big pad: the processor time of typing a short line and pressing Enter in a
// 100,000-line pad in the pad's own window (bench/big_pad_window.h: highlighter, line marks,
// autosave), at the end of the text and in its middle, with the repaint that follows. Every
// iteration leaves the caret on an empty line again, two lines further on, so the text grows
// by two lines each time. The events that Enter posts (the repaint) are delivered; the
// autosave that follows in steps on the event loop's timers is not (qt_autosave_bench.cpp
// measures it).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/big_pad_window.h"

namespace {

constexpr int kIterations = 200;

void TypeLineAndEnter(benchmark::State& state, int line) {
    bigpad::KBigPadWindow pad(false);
    pad.OpenLineAt(line);
    for (auto _ : state) {
        pad.Type("12 * 7");
        pad.Enter();
        QCoreApplication::sendPostedEvents();
    }
    if (!pad.LineAtCaret().isEmpty() || pad.LineAtCaret(-1) != QStringLiteral("84") ||
        pad.LineAtCaret(-2) != QStringLiteral("12 * 7"))
        state.SkipWithError("Enter did not write 84 under the line");
}

// The same in a pad that also holds a line of 200,000 characters (near its top), shown in
// pieces: every edit makes the box work out again which blocks begin lines.
std::string LineOrLongLine(int i) {
    return i == 10 ? "// " + std::string(200000, 'c') : bigpad::Line(i);
}

void TypeLineAndEnterBesideALongLine(benchmark::State& state) {
    bigpad::KBigPadWindow pad(false, bigpad::kPadLines, LineOrLongLine);
    pad.OpenLineAt(bigpad::kPadLines / 2);
    for (auto _ : state) {
        pad.Type("12 * 7");
        pad.Enter();
        QCoreApplication::sendPostedEvents();
    }
    if (pad.LineAtCaret(-1) != QStringLiteral("84"))
        state.SkipWithError("Enter did not write 84 under the line");
}

BENCHMARK(TypeLineAndEnterBesideALongLine)->Iterations(50)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(TypeLineAndEnter, at_the_end, bigpad::kPadLines)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypeLineAndEnter, in_the_middle, bigpad::kPadLines / 2)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks(argc, argv);
}
