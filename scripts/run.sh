#!/usr/bin/env bash
# Builds into build/ and opens the viewer on the bundled sample record. Without a display it runs on
# a virtual one (Xvfb); pass --quit-after MS to end it by itself. Other arguments go to the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ondalis_install_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(ondalis_jobs)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/ondalis samples/sample.cfg "$@"
fi
echo "No display: the viewer runs on a virtual screen (xvfb-run)." >&2
exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/ondalis samples/sample.cfg "$@"
