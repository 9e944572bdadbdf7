#!/bin/sh
# Builds the toy and starts it in its window.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake -S . -B build/run -DBALLTOY_TESTS=OFF
cmake --build build/run --target balltoy -j "$(nproc)"
cd build/run   # the program reads its pictures from here
exec ./balltoy
