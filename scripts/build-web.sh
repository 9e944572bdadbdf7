#!/bin/sh
# Builds the toy for the web browser and packs it:
#   scripts/build-web.sh [--address https://example.org/balltoy/]
#   build/web/balltoy-<version>-web/      the page (index.html), balltoy.js,
#                                         balltoy.wasm, the packed pictures
#                                         and the icon: any static web server
#                                         can serve it, and it loads nothing
#                                         from anywhere else
#   build/web/balltoy-<version>-web.zip   the same folder, the same byte for
#                                         byte from the same sources
# Installs what is missing first. --address names where the folder will be
# served, for the tags of a link's preview in messengers, which must be
# absolute (docs/web.md); without it they go without the address and the
# preview picture.
#
# The graphics library is built here once, with Debian's emscripten, from
# Debian's source package (fetched and checked as for the Windows build) and
# the project's own web platform for it (web/allegro, with its one patch to
# the library in patches/allegro4.4-web), and kept in build/web/allegro until
# the platform, the patch or the scripts change.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fail() { echo "build-web: $*" >&2; exit 1; }
address=""
while [ $# -gt 0 ]; do
    case $1 in
    --address) [ $# -ge 2 ] || fail "--address needs the page's address"; address=$2; shift 2 ;;
    *) fail "usage: scripts/build-web.sh [--address https://example.org/balltoy/]" ;;
    esac
done
scripts/install-packages.sh web

out=$top/build/web
lib=$out/allegro
jobs=$(nproc)
# Debian's emscripten runs its tools on node with Debian's JavaScript
# modules, which another node does not look in.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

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

# The preview picture for messengers, drawn from the toy's own pictures by
# a tool of its own (tools/preview.h), built for this machine: an emscripten
# build's programs do not run here. Drawn again only when it or they change.
native=$out/native
cmake -S . -B "$native" -DBALLTOY_TESTS=OFF -DBALLTOY_TOOLS=ON > "$out/native.log" 2>&1 &&
    cmake --build "$native" --target preview_png -j "$jobs" >> "$out/native.log" 2>&1 ||
    fail "drawing the preview picture failed (see $out/native.log)"
[ -n "$address" ] ||
    echo "build-web: no --address: the page's preview tags leave out its address and picture (og:url, og:image, twitter:image)"

emcmake cmake -S . -B "$out/balltoy" -DCMAKE_FIND_ROOT_PATH="$lib/install" -DBALLTOY_ZIP_DIR="$out" \
    -DBALLTOY_WEB_PREVIEW="$native/preview.png" -DBALLTOY_WEB_ADDRESS="$address" \
    > "$out/configure.log" 2>&1 ||
    { sed -n '/^CMake Error/,/^$/p' "$out/configure.log" >&2; fail "configuring the toy failed (see $out/configure.log)"; }
cmake --build "$out/balltoy" -j "$jobs"
rm -f "$out"/balltoy-*-web.zip
cmake --build "$out/balltoy" --target zip
zip=$(ls "$out"/balltoy-*-web.zip)
rm -rf "${zip%.zip}"
(cd "$out" && cmake -E tar xf "$zip")

echo "${zip%.zip}"
