#!/usr/bin/env bash
# Builds everything into build/ and passes every test; then builds and passes everything again, the
# viewer and its offscreen tests included, under AddressSanitizer and UndefinedBehaviorSanitizer
# from build/asan. Warnings are errors in both builds. Last, each fuzzer (build/fuzz, clang) runs for
# ONDALIS_FUZZ_SECONDS (20 by default, 0 skips them); a crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ondalis_install_deps
jobs=$(ondalis_jobs)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDALIS_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Exported before the build: test discovery already runs the sanitized programs. The suppressions
# name only libraries outside ours (see the file).
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DONDALIS_SANITIZE=ON -DONDALIS_WERROR=ON
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The fuzzers run briefly so that they keep building and reaching the readers; long runs: README.md.
fuzz_seconds=${ONDALIS_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
    for target in $(scripts/fuzz.sh --list); do
        log=build/fuzz-$target.log
        if ! scripts/fuzz.sh "$target" "$fuzz_seconds" >"$log" 2>&1; then
            tail -n 60 "$log"
            echo "fuzz_$target failed: its input is in build/fuzz/crashes/$target/, its output in $log" >&2
            exit 1
        fi
        echo "fuzz_$target: $(awk '/^stat::number_of_executed_units/ {print $2}' "$log") executions, no crash"
    done
fi
