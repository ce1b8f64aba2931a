// Autosave in a big pad: how long the autosave after an Enter holds the user interface thread
// in a 100,000-line pad in the pad's own window (bench/big_pad_window.h), after a line was
// typed and Enter pressed at the end of the text or in its middle. The window autosaves in
// steps with the event loop between them; every event the application delivers after the
// Enter is timed (processor time of the thread), and the time reported is that of the longest,
// with the number of events and the longest in wall time beside it. The file is written by
// the background writer, which each iteration waits for untimed. The same for the autosave
// after a recalculation (F5) that rewrote every result of a pad of that size.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/big_pad_window.h"

namespace {

constexpr int kIterations = 50;
constexpr int kMaxEvents = 100000;  // an autosave that has not ended by then has failed

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times every event it delivers from the event loop (not those sent from inside another).
class KTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        const double cpu = ThreadSeconds();
        const auto wall = std::chrono::steady_clock::now();
        const bool done = QApplication::notify(receiver, event);
        longestCpu = std::max(longestCpu, ThreadSeconds() - cpu);
        longestWall = std::max(
            longestWall,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        ++events;
        --depth;
        return done;
    }
    void Reset() {
        longestCpu = longestWall = 0;
        events = 0;
    }
    double longestCpu = 0, longestWall = 0;
    int events = 0;

private:
    int depth = 0;
};

KTimedApplication* App() {
    return static_cast<KTimedApplication*>(QCoreApplication::instance());
}

// Runs the event loop until the user's layer has been handed to the background writer.
bool RunUntilSaved(KConfig& config) {
    KConfigLayer& user = config.layers[KConfig::kUserLayer];
    bool stored = user.changed || user.tree->modified;
    for (int i = 0; i < kMaxEvents; ++i) {
        QApplication::processEvents();
        const bool pending = user.changed || user.tree->modified;
        if (stored && !pending) return true;
        stored = stored || pending;
    }
    return false;
}

// Makes a change (untimed) and times the autosave after it, each iteration: the longest event,
// with the number of events and the longest in wall time beside it.
template <class Change>
void TimeAutosaves(benchmark::State& state, bigpad::KBigPadWindow& pad, Change change) {
    double longestWall = 0;
    int events = 0;
    for (auto _ : state) {
        change();
        App()->Reset();
        if (!RunUntilSaved(pad.Store())) {
            state.SkipWithError("the autosave did not end");
            break;
        }
        state.SetIterationTime(App()->longestCpu);
        longestWall = std::max(longestWall, App()->longestWall);
        events += App()->events;
        pad.Store().WaitForBackgroundSaves();
    }
    state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
    state.counters["longest_wall_ms"] = longestWall * 1000;
    if (!pad.Store().WaitForBackgroundSaves().Ok()) state.SkipWithError("save failed");
}

void AutosaveAfterEnter(benchmark::State& state, int line) {
    bigpad::KBigPadWindow pad(true);
    pad.OpenLineAt(line);
    RunUntilSaved(pad.Store());
    pad.Store().WaitForBackgroundSaves();
    TimeAutosaves(state, pad, [&pad] {
        pad.Type("12 * 7");
        pad.Enter();
    });
}

// The same in a pad of 50,000 typed lines with their results, after F5 that follows an edit of
// the first line and changes every result below it (so that every line is stored again), and,
// to compare, after an Enter at the end of that pad. The repaint that F5 or Enter posts is
// theirs (qt_recalc_bench, qt_enter_bench), and is delivered before the timing starts.
void AutosaveInResultsPad(benchmark::State& state, bool recalculate) {
    bigpad::KBigPadWindow pad(true, bigpad::kPadLines / 2, bigpad::TypedLine);
    pad.Recalculate();
    RunUntilSaved(pad.Store());
    pad.Store().WaitForBackgroundSaves();
    int value = 3;
    TimeAutosaves(state, pad, [&] {
        if (recalculate) {
            value = value == 3 ? 4 : 3;
            pad.CaretToEndOf(0);
            pad.Backspace();
            pad.Type(std::to_string(value).c_str());
            pad.Recalculate();
        } else {
            pad.CaretToEndOf(pad.Editor().document()->blockCount() - 1);
            pad.Type("12 * 7");
            pad.Enter();
        }
        QCoreApplication::sendPostedEvents();
    });
}

BENCHMARK_CAPTURE(AutosaveInResultsPad, after_recalculate, true)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutosaveInResultsPad, after_enter, false)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutosaveAfterEnter, at_the_end, bigpad::kPadLines)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutosaveAfterEnter, in_the_middle, bigpad::kPadLines / 2)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks<KTimedApplication>(argc, argv);
}
