#!/bin/sh
# Builds the toy for the web browser and packs it:
#   build/web/balltoy-<version>-web/      the page (index.html), balltoy.js,
#                                         balltoy.wasm, the packed pictures
#                                         and the icon: any static web server
#                                         can serve it, and it loads nothing
#                                         from anywhere else
#   build/web/balltoy-<version>-web.zip   the same folder, the same byte for
#                                         byte from the same sources
# Installs what is missing first.
#
# The graphics library is built here once, with Debian's emscripten, from
# Debian's source package (fetched and checked as for the Windows build) and
# the project's own web platform for it (web/allegro, with its one patch to
# the library in patches/allegro4.4-web), and kept in build/web/allegro until
# the platform, the patch or the scripts change.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-packages.sh web

out=$top/build/web
lib=$out/allegro
jobs=$(nproc)
# Debian's emscripten runs its tools on node with Debian's JavaScript
# modules, which another node does not look in.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

fail() { echo "build-web: $*" >&2; exit 1; }
. "$top/scripts/library-source.sh"

build_library() {
    unpack_source "$lib"
    for p in patches/allegro4.4-web/*.patch; do
        patch -d "$lib/src" -p1 --forward --batch --quiet < "$p" || fail "$p does not apply"
    done
    emcmake cmake -S web/allegro -B "$lib/build" -DALLEGRO_SOURCE="$lib/src" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$lib/install" > "$lib/configure.log" 2>&1 ||
        fail "configuring the library failed (see $lib/configure.log)"
    cmake --build "$lib/build" -j "$jobs" > "$lib/build.log" 2>&1 || fail "building the library failed (see $lib/build.log)"
    cmake --install "$lib/build" > /dev/null
    # Its licence goes with it: the program's notices carry it.
    install -D -m 644 "$lib/src/docs/txt/license.txt" "$lib/install/share/doc/allegro/license.txt"
}

# The library is rebuilt when its platform, its patch or the scripts change.
stamp=$(find web/allegro patches/allegro4.4-web -type f | LC_ALL=C sort | xargs cat "$0" scripts/library-source.sh | sha256sum | cut -d' ' -f1)
if [ "$(cat "$lib/stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$lib/install/lib/liballeg.a" ]; then
    echo "Building the graphics library for the web in $lib"
    build_library
    echo "$stamp" > "$lib/stamp"
fi

emcmake cmake -S . -B "$out/balltoy" -DCMAKE_FIND_ROOT_PATH="$lib/install" -DBALLTOY_ZIP_DIR="$out" \
    > "$out/configure.log" 2>&1 || fail "configuring the toy failed (see $out/configure.log)"
cmake --build "$out/balltoy" -j "$jobs"
rm -f "$out"/balltoy-*-web.zip
cmake --build "$out/balltoy" --target zip
zip=$(ls "$out"/balltoy-*-web.zip)
rm -rf "${zip%.zip}"
(cd "$out" && cmake -E tar xf "$zip")

echo "${zip%.zip}"
