// The result preview in a big pad: the processor time of the window's thread for one key press
// at the end of a 100,000-line pad with 10,000 variables (10,000 assignments, then 45,000
// expressions that read them, each with its result), with the repaint that draws the preview,
// with the preview on and off. The key presses take the last digit of "v9999 * 2" away and type
// it again, so the line alternates between a result and a message; and the same for a line
// that sums the 45,000 results above it.
#include <benchmark/benchmark.h>

#include <QAction>
#include <cstring>
#include <string>

#include "bench/big_pad_window.h"

namespace {

constexpr int kVariables = 10000;
constexpr int kTypedLines = kVariables + 45000;
constexpr int kIterations = 400;

std::string VariableLine(int i) {
    if (i < kVariables) return "v" + std::to_string(i) + " = " + std::to_string(i);
    return "v" + std::to_string(i % kVariables) + " * " + std::to_string(1 + i % 9);
}

void KeyPress(benchmark::State& state, bool preview, const char* line = "v9999 * 2",
              const char* shownFor = "= 19998") {
    bigpad::KBigPadWindow pad(false, kTypedLines, VariableLine);
    pad.Window().findChild<QAction*>(QStringLiteral("resultPreviewAction"))->setChecked(preview);
    pad.Recalculate();
    QCoreApplication::sendPostedEvents();
    pad.CaretToEndOf(pad.Editor().document()->blockCount() - 1);
    pad.Type(line);
    QCoreApplication::sendPostedEvents();
    const QString shown = pad.Editor().PreviewText();
    // The result, and after it the line's hint when it has one.
    const QString wanted = preview ? QString::fromLatin1(shownFor) : QString();
    if (shown != wanted && !(preview && shown.startsWith(wanted + QStringLiteral("  "))))
        state.SkipWithError(("the preview shows " + shown.toStdString()).c_str());
    bool typed = true;
    for (auto _ : state) {
        if (typed) {
            pad.Backspace();
        } else {
            pad.Type(line + std::strlen(line) - 1);
        }
        typed = !typed;
        QCoreApplication::sendPostedEvents();
    }
    state.counters["lines"] = pad.Editor().document()->blockCount();
}

BENCHMARK_CAPTURE(KeyPress, preview_on, true)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMicrosecond);
// sum() at the end of the pad reads every result above it: the pad is one block.
BENCHMARK_CAPTURE(KeyPress, preview_of_sum, true, "sum() * 2", "= 2.12462e+09")
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyPress, preview_off, false)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks(argc, argv);
}
