#!/bin/sh
# Runs bench/pass_bench in a real window on a private Xvfb at depths 16 and
# 24 (the library works at 32 bits on a 24-bit display) and prints its ratios.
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
    display=:$(shuf -i 200-30000 -n 1)
    Xvfb "$display" -screen 0 640x560x$depth -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null' EXIT
    until DISPLAY=$display xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
    # shellcheck disable=SC2086
    DISPLAY=$display $emulator "$bench" "$top/data" --benchmark_min_time=0.5 "$@"
    kill $xvfb
    wait $xvfb 2>/dev/null || true
done
