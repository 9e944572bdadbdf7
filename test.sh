#!/bin/sh
# Builds everything and runs every test: the rules with no display, the whole
# program in real windows on private Xvfb servers, clang-tidy; then the rules
# and the program once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh test
jobs=$(nproc)

cmake -S . -B build/test
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBALLTOY_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
(cd build/sanitize && ctest --output-on-failure -j "$jobs" --label-exclude lint)
