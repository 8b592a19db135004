#!/usr/bin/env bash
# Builds the fuzzers into build/fuzz (clang, libFuzzer, ASan and UBSan, the core alone: no Qt) when
# needed and runs one for SECONDS (0: until stopped). Its seeds (fuzz/corpus/TARGET) are copied into
# the working corpus build/fuzz/corpus/TARGET, which keeps what the runs found; a crash or a sanitizer
# report goes to build/fuzz/crashes/TARGET/ and ends the run with status 1.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh --list
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(config_strict config_tolerant data_ascii data_binary data_binary32 data_float32 cff_split power)
if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
if [ $# -lt 2 ] || [[ ! " ${targets[*]} " =~ " $1 " ]] || [[ ! "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]; targets: ${targets[*]}" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

source scripts/deps.sh
ondalis_install_deps
out=build/fuzz
# Asserts stay on; -O1 as libFuzzer advises.
if [ ! -f "$out/build.ninja" ]; then
    cmake -S . -B "$out" -G Ninja -DONDALIS_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
fi
cmake --build "$out" -j "${ONDALIS_FUZZ_JOBS:-$(ondalis_jobs)}" --target "fuzz_$target" >/dev/null

corpus=$out/corpus/$target
crashes=$out/crashes/$target
mkdir -p "$corpus" "$crashes"
cp -n fuzz/corpus/"$target"/* "$corpus"/
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
set +e
"$out/bin/fuzz_$target" -max_total_time="$seconds" -dict=fuzz/comtrade.dict -artifact_prefix="$crashes/" \
    -print_final_stats=1 "$@" "$corpus"
status=$?
set -e
if [ $status -ne 0 ]; then
    echo "fuzz_$target failed (status $status); its input is in $crashes/" >&2
    exit 1
fi
