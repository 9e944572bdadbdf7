#!/bin/sh
# Runs bench/pass_bench in a real window on a private Xvfb
# (scripts/with-xvfb.sh) at depths 16 and 24 (the library works at 32 bits
# on a 24-bit display) and prints its ratios. Its figures: docs/performance.md.
# Needs the test build (./test.sh makes it).
#   bench/run-pass-bench.sh [--arm64] [benchmark options]
# --arm64 runs it cross-built for arm64, in the build of the arm64 logic
# tests (tests/arm/arm64_logic.sh, which the test build's arm64_logic runs),
# under the emulator that build names.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bench=$top/build/test/bench/pass_bench
emulator=""
if [ "${1:-}" = --arm64 ]; then
    shift
    arm64=$top/build/test/tests/arm/arm64/logic/build
    cmake --build "$arm64" --target pass_bench > /dev/null
    bench=$arm64/bench/pass_bench
    emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:STRING=//p' "$arm64/CMakeCache.txt" | tr ';' ' ')
fi
for depth in 16 24; do
    # shellcheck disable=SC2086
    "$top/scripts/with-xvfb.sh" "$depth" $emulator "$bench" "$top/data" --benchmark_min_time=0.5 "$@"
done
