#!/usr/bin/env bash
# Builds into build/ and runs the main job on the bundled sample record.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ondalis_install_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(ondalis_jobs)"
exec build/bin/ondalis-cli info samples/sample.cfg "$@"
