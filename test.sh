#!/bin/sh
# Builds everything and runs every test: the rules with no display, then the
# whole program in real windows on private Xvfb servers.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh test
cmake -S . -B build/test
cmake --build build/test -j "$(nproc)"
cd build/test
ctest --output-on-failure -j "$(nproc)"
