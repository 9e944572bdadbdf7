#!/bin/sh
# Builds the toy and starts it in its window.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake -S . -B build/run -DBALLTOY_TESTS=OFF
cmake --build build/run --target balltoy -j "$(nproc)"
exec build/run/balltoy  # it finds its pictures beside it
