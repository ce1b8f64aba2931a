#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-harness]   (default 60; longer runs find more)
# A crash, a leak, a sanitizer report or an input taking over a second fails the run;
# the input that did it is left in build-fuzz/ (crash-*, leak-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLINTREL_FUZZ=ON -DLINTREL_GUI=OFF -DLINTREL_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for harness in build-fuzz/bin/*_fuzz; do
    name=$(basename "$harness" _fuzz)
    work=build-fuzz/corpus/$name
    log=build-fuzz/$name.log
    mkdir -p "$work"
    echo "== fuzzing $name for ${seconds}s"
    if ! "$harness" "$work" "fuzz/corpus/$name" -max_total_time="$seconds" -timeout=1 \
            -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
            -artifact_prefix=build-fuzz/ > "$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzzing $name FAILED (log: $log)"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
