#!/bin/sh
# Start-up of ondalis-cli for commands that draw nothing (--help, info of the bundled sample) against a
# C++ program that only prints, and render for comparison; hyperfine (apt-get install hyperfine).
# Usage: bench/startup.sh [build/bin/ondalis-cli]
set -e
cli=${1:-build/bin/ondalis-cli}
root=$(dirname "$0")/..
hello=$(mktemp -d)/hello
printf '#include <iostream>\nint main() { std::cout << "hi\\n"; }\n' | g++ -O2 -x c++ - -o "$hello"
png=$(mktemp --suffix=.png)
hyperfine -N -w 20 -r 300 "$hello" "$cli --help" "$cli info $root/samples/sample.cfg"
hyperfine -N -w 3 -r 30 "$cli render $root/samples/sample.cfg $png"
rm -f "$png" "$hello"
