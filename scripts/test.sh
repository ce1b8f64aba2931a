#!/usr/bin/env bash
# Builds Lintrel twice and runs every test in both builds: a normal build, from which the
# Debian package is also made and checked (scripts/check-package.sh), and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer in which any report fails the run; then
# fuzzes each harness for a bounded time (scripts/fuzz.sh). A compiler warning fails every
# build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build -j "$jobs"
passed=0
# Runs ctest in a build folder and adds its count of passed tests to the total.
run_ctest() {
    local log
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout "$2" | tee "$log"
    passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")))
    rm -f "$log"
}
run_ctest build 300

echo "== Debian package"
scripts/check-package.sh build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLINTREL_SANITIZE=ON \
      -DLINTREL_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
run_ctest build-asan 600

echo "== fuzzing (bounded)"
scripts/fuzz.sh 60

echo "tests: $passed passed, 0 failed"
