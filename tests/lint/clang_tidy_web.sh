#!/bin/sh
# clang-tidy over a source that only the web build compiles:
#   clang_tidy_web.sh WEB_BUILD_DIR SOURCE
# with the web build's compile commands, clang aimed at emscripten's target
# and its system headers, as em++ aims it.
set -eu
sysroot=$(em-config CACHE)/sysroot
exec clang-tidy -p "$1" --quiet --warnings-as-errors='*' --extra-arg=--target=wasm32-unknown-emscripten \
    --extra-arg=--sysroot="$sysroot" --extra-arg=-isystem"$sysroot/include/compat" "$2"
