// Compile-and-run of typical pad lines, Enter on the in-memory pad, and whole sessions as
// lintrel-eval runs them (many variables, many totals).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/ResultBlock.h"
#include "pad/help/Explain.h"
#include "vm/KInterpreter.h"

namespace {

void CompileAndRun(benchmark::State& state, const char* line, bool precise = false) {
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    in.preciseNumbers = precise;
    in.CompileAndRun("x = 5");
    for (auto _ : state)
        benchmark::DoNotOptimize(in.CompileAndRun(line));
}

BENCHMARK_CAPTURE(CompileAndRun, arithmetic, "138 + 262 * 64.7 / 3");
BENCHMARK_CAPTURE(CompileAndRun, string, "toupper('abc' + 'def') * 2");
BENCHMARK_CAPTURE(CompileAndRun, assignment, "y = 2 * (x + 1)");
BENCHMARK_CAPTURE(CompileAndRun, failing, "sqrt(2) + nope");
BENCHMARK_CAPTURE(CompileAndRun, function, "int2hex(hex2int('ff') + sin(1))");
// The same lines with precise numbers.
BENCHMARK_CAPTURE(CompileAndRun, precise_arithmetic, "138 + 262 * 64.7 / 3", true);
BENCHMARK_CAPTURE(CompileAndRun, precise_assignment, "y = 2 * (x + 1)", true);
BENCHMARK_CAPTURE(CompileAndRun, precise_function, "int2hex(hex2int('ff') + sin(1))", true);

void EnterOnPad(benchmark::State& state) {
    KMemoryTextBox box;
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    KPad pad(box, in);
    for (auto _ : state) {
        box.SetText("484 / 808 - 13.7");
        box.SetSelection(16, 16);
        pad.OnEnter();
    }
}
BENCHMARK(EnterOnPad);

// A session as lintrel-eval runs one: every line typed on the empty last line of one pad and
// entered, the results kept for sum() in the block as it goes by.
void EnterLines(const std::vector<std::string>& lines) {
    KMemoryTextBox box;
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    KPad pad(box, in);
    KBlockTracker above;
    pad.UseBlock(&above);
    for (const std::string& line : lines) {
        box.SetBytes(line);
        const int end = static_cast<int>(line.size());
        box.SetSelection(end, end);
        pad.OnEnter();
        above.Line(line, KLineKind::Input);
        const size_t written = line.size() + 2;  // after the line and its break
        if (box.text.size() > written)
            above.Line(std::string_view(box.text).substr(written, box.text.size() - written - 2),
                       KLineKind::Result);
    }
}

// n distinct assignments, v0 = 0 to v<n-1> = n-1: each variable is new, found by name among all
// those before it.
void DistinctAssignments(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < state.range(0); ++i)
        lines.push_back("v" + std::to_string(i) + " = " + std::to_string(i));
    for (auto _ : state)
        EnterLines(lines);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(DistinctAssignments)
    ->Arg(20000)
    ->Arg(160000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// n numbers, a sum() under each: every total takes in all the results above it.
void SumUnderEveryNumber(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < state.range(0); ++i) {
        lines.push_back(std::to_string(i % 100));
        lines.emplace_back("sum()");
    }
    for (auto _ : state)
        EnterLines(lines);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(SumUnderEveryNumber)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The preview of a line (and F2's explanation) in a pad with n variables: the line runs on a
// scratch copy of the interpreter, variables included.
void PreviewWithVariables(benchmark::State& state) {
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    for (int i = 0; i < state.range(0); ++i)
        in.SetNumberVar(KString::Format("v%d", i), static_cast<float>(i));
    std::string result;
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviewLine(in, "v7 * 6", nullptr, result));
}
BENCHMARK(PreviewWithVariables)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
