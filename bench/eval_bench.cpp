// Compile-and-run of typical pad lines, and Enter on the in-memory pad.
#include <benchmark/benchmark.h>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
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

}  // namespace
