// Autosave in a big pad: how long one autosave holds the user interface thread in a
// 100,000-line pad on the pad's Qt editor, after a line was typed and Enter pressed at the
// end of the text or in its middle. The pad autosaves in steps (KQtAutosave::kLinesPerStep
// lines each) with the event loop between them; the time reported is that of the longest
// step, with the number of steps and their total beside it. The file is written by the
// background writer, which each iteration waits for untimed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/PadSaver.h"
#include "pad/qt/KQtAutosave.h"
#include "pad/qt/KQtTextBox.h"

namespace {

constexpr int kPadLines = 100000;
constexpr int kIterations = 100;

std::string PadText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += "\r\n";
        if (i % 2 == 0)
            text += "x / " + std::to_string(1 + i % 97) + " + " + std::to_string(i % 1000);
        else
            text += std::to_string(i % 1000) + "." + std::to_string(i % 7);
    }
    return text;
}

// A store whose user layer is a file in a temporary folder, holding a saved 100,000-line pad.
std::unique_ptr<KConfig> BigStore(const QTemporaryDir& folder) {
    const KString file(folder.filePath("Settings.cfg").toUtf8().constData());
    const KString locations[KConfig::kLayerCount] = {KString(), KString(), KString(), file};
    auto config = std::make_unique<KConfig>(locations);
    const std::string text = PadText(kPadLines);
    config->SetInt("Text/Lines", kPadLines, KConfig::kUserLayer);
    size_t start = 0;
    for (int i = 0; i < kPadLines; ++i) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        config->SetString(KString::Format("Text/Line_%d", i),
                          KString(text.data() + start, static_cast<int>(end - start)),
                          KConfig::kUserLayer);
        start = end + 2;
    }
    config->SaveLayerNow(KConfig::kUserLayer);
    return config;
}

void AutosaveAfterEnter(benchmark::State& state, int line) {
    QTemporaryDir folder;
    std::unique_ptr<KConfig> config = BigStore(folder);
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    KQtTextBox box(editor);
    KMemoryPadWindow window;
    KPadSaver saver(box, window, *config);
    saver.Restore();
    editor.resize(400, 300);
    editor.show();
    QApplication::processEvents();

    double total = 0;
    int steps = 0;
    for (auto _ : state) {
        // A line typed and Enter's break and result, as one edit of the pad.
        const int at = box.ByteFromPosition(editor.document()->findBlockByNumber(line).position());
        box.SetSelection(at, at);
        box.ReplaceSelection("12 * 7\r\n84\r\n");
        double longest = 0;
        for (bool done = false; !done; ++steps) {
            const auto begin = std::chrono::steady_clock::now();
            done = saver.AutosaveStep(KQtAutosave::kLinesPerStep);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            longest = std::max(longest, took);
            total += took;
        }
        state.SetIterationTime(longest);
        config->WaitForBackgroundSaves();
    }
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["total_ms"] =
        benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
    if (!config->SaveLayerNow(KConfig::kUserLayer).Ok()) state.SkipWithError("save failed");
}

BENCHMARK_CAPTURE(AutosaveAfterEnter, at_the_end, kPadLines - 1)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutosaveAfterEnter, in_the_middle, kPadLines / 2)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
