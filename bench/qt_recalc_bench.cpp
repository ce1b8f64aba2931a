// Recalculate (F5) in a big pad: the processor time of the window's thread for one F5 in a pad
// of 50,000 typed lines with their results (about 100,000 lines) in the pad's own window
// (bench/big_pad_window.h), with the repaint that follows. "changed" edits the assignment on the
// first line first (untimed), so that every result below changes and is rewritten; "unchanged"
// recalculates a pad that is up to date. "sums_..." are the two in a pad of 40,000 typed lines
// with a sum() after every three (one block: each total takes in every result above it).
// The autosave that follows is measured by qt_autosave_bench.cpp.
#include <benchmark/benchmark.h>

#include "bench/big_pad_window.h"

namespace {

constexpr int kTypedLines = 50000;
constexpr int kSumLines = 40000;
constexpr int kIterations = 10;

// x = 3, then two lines that read x and one that adds the results above, again and again.
std::string SumLine(int i) {
    if (i == 0) return "x = 3";
    if (i % 4 == 3) return "sum()";
    return "x / 2 + " + std::to_string(i % 1000);
}

void RecalculateBigPad(benchmark::State& state, bool changed, int lines = kTypedLines,
                       bigpad::LineOf lineOf = bigpad::TypedLine) {
    bigpad::KBigPadWindow pad(false, lines, lineOf);
    pad.Recalculate();  // every typed line gets its result
    QCoreApplication::sendPostedEvents();
    int value = 3;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            value = value == 3 ? 4 : 3;
            pad.CaretToEndOf(0);
            pad.Backspace();
            pad.Type(std::to_string(value).c_str());
            QCoreApplication::sendPostedEvents();
            state.ResumeTiming();
        }
        pad.Recalculate();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["lines"] = pad.Editor().document()->blockCount();
    // x / 2 + 1 on line 1 (in both pads), its result under it.
    const QString expected = value == 3 ? QStringLiteral("2.5") : QStringLiteral("3");
    if (pad.Editor().document()->findBlockByNumber(2).text() != expected)
        state.SkipWithError(("the results were not brought up to date: " +
                             pad.Editor().document()->findBlockByNumber(2).text().toStdString())
                                .c_str());
}

BENCHMARK_CAPTURE(RecalculateBigPad, changed, true)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecalculateBigPad, unchanged, false)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecalculateBigPad, sums_changed, true, kSumLines, SumLine)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecalculateBigPad, sums_unchanged, false, kSumLines, SumLine)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks(argc, argv);
}
