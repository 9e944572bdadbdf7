#!/bin/sh
# Runs bench/pass_bench in a real window on a private Xvfb
# (scripts/with-xvfb.sh) at depths 16 and 24 (the library works at 32 bits
# on a 24-bit display) and prints its ratios. Its figures: docs/performance.md.
# Needs the test build (./test.sh makes it).
#   bench/run-pass-bench.sh [--arm64] [benchmark options]
# --arm64 runs the arm64 build's (scripts/build-arm64.sh) under the emulator
# that build names.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bench=$top/build/test/bench/pass_bench
emulator=""
if [ "${1:-}" = --arm64 ]; then
    shift
    bench=$top/build/arm64/balltoy/bench/pass_bench
    emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:STRING=//p' "$top/build/arm64/balltoy/CMakeCache.txt" | tr ';' ' ')
fi
for depth in 16 24; do
    # shellcheck disable=SC2086
    "$top/scripts/with-xvfb.sh" "$depth" $emulator "$bench" "$top/data" --benchmark_min_time=0.5 "$@"
done
