#!/usr/bin/env bash
# Builds everything into build/ and passes every test; the core tests also run under
# AddressSanitizer and UndefinedBehaviorSanitizer from build/asan.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ondalis_install_deps
jobs=$(ondalis_jobs)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DONDALIS_SANITIZE=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
