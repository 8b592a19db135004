#!/bin/sh
# The cursor analysis of a record of 10,000 analog channels at 65,536 samples a cycle (60 Hz, 255
# samples): `panes` and `analyse --sample 1` against `info`, the load alone, each timed once.
# The record is generated into $ONDALIS_BENCH_DIR (default /tmp/ondalis-bench) when missing.
# Usage: bench/cursor_analysis.sh [build/bin/ondalis-cli]
set -e
cli=${1:-build/bin/ondalis-cli}
dir=${ONDALIS_BENCH_DIR:-/tmp/ondalis-bench}
base=$dir/a10000-65536
mkdir -p "$dir"
if [ ! -f "$base.cfg" ] || [ ! -f "$base.dat" ]; then
    "$cli" generate "$base" --analog 10000 --digital 0 --rate 3932160 --frequency 60 --duration 0.000065 --type binary
fi
for command in "info" "analyse --sample 1" "panes"; do
    set -- $command
    name=$1
    shift
    start=$(date +%s.%N)
    "$cli" "$name" "$base.cfg" "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$command: $(echo "$end - $start" | bc) s"
done
