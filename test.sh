#!/bin/sh
# Builds everything and runs every test:
#   build/windows   the Windows build and its zip (scripts/build-windows.sh)
#   build/web       the web build and its zip (scripts/build-web.sh)
#   build/arm64     the arm64 and armhf packages, cross-built from the
#   build/armhf     Debian source package (scripts/build-arm64.sh, build-armhf.sh)
#   build/test      the rules with no display, the whole program in real
#                   windows on private Xvfb servers, a minute's soak, install
#                   and package checks, clang-tidy; the Windows build's exe
#                   and, under Wine, the program in its window; the web
#                   build's page in headless Chromium; the ARM packages'
#                   programs under the emulator, each package installed
#                   here with dpkg and removed again, and the logic tests
#                   cross-built for arm64 and run emulated
#   build/sanitize  the same (less clang-tidy, with a shorter soak) under
#                   AddressSanitizer and UndefinedBehaviorSanitizer
#   build/fuzz      the picture loading under libFuzzer for a bounded time
# BALLTOY_SOAK_SECONDS and BALLTOY_FUZZ_SECONDS lengthen the soak and the fuzzing.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh test
jobs=$(nproc)
# Many tests mostly wait (for a window, a frame, Wine, a minute's soak):
# twice as many run at once as there are cores, so that the compilers and
# clang-tidy have the cores meanwhile. No verdict hangs on the speed.
tests_at_once=$((2 * jobs))

# The ARM packages are cross-built in sbuild's chroot beside the Windows and
# web builds: sbuild spends much of its time installing packages.
mkdir -p build
(scripts/build-arm64.sh && scripts/build-armhf.sh) > build/ports.log 2>&1 &
ports=$!
scripts/build-windows.sh
scripts/build-web.sh
wait "$ports" || { cat build/ports.log; exit 1; }
# The web tests' browser driver, as the lock file pins it.
npm_stamp=$(sha256sum tests/web/package-lock.json | cut -d' ' -f1)
if [ "$(cat tests/web/node_modules/.lock-stamp 2>/dev/null)" != "$npm_stamp" ]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    echo "$npm_stamp" > tests/web/node_modules/.lock-stamp
fi
cmake -S . -B build/test -DBALLTOY_WINDOWS_DIR="$PWD/build/windows" -DBALLTOY_WEB_DIR="$PWD/build/web" \
    -DBALLTOY_ARM64_DIR="$PWD/build/arm64" -DBALLTOY_ARMHF_DIR="$PWD/build/armhf"
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$tests_at_once")

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBALLTOY_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLTOY_FUZZ=ON \
    -DBALLTOY_FUZZ_SECONDS="${BALLTOY_FUZZ_SECONDS:-45}"
cmake --build build/fuzz -j "$jobs" --target fuzz_picture

# The fuzzer runs for a set time on one core: beside the sanitizer build's
# tests rather than after them. Its report follows theirs.
(cd build/fuzz && ctest --output-on-failure -L fuzz) > build/fuzz/ctest.log 2>&1 &
fuzzing=$!
sanitized=0
(cd build/sanitize && BALLTOY_SOAK_SECONDS=${BALLTOY_SANITIZE_SOAK_SECONDS:-8} \
    ctest --output-on-failure -j "$tests_at_once" --label-exclude lint) || sanitized=$?
fuzzed=0
wait "$fuzzing" || fuzzed=$?
cat build/fuzz/ctest.log
[ "$sanitized" -eq 0 ] && [ "$fuzzed" -eq 0 ]
