#!/bin/sh
# The web build, in a copy of the tree, rebuilt with every core after its
# frame picture changes, five times over: each build must succeed and pack
# the new picture, and the service worker must name a new cache for it.
#   rebuild_after_picture_change.sh SOURCE_DIR LIBRARY_PREFIX WORK_DIR
set -eu
src=$1 lib=$2 work=$3
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
rm -rf "$work"
mkdir -p "$work/tree"
(cd "$src" && tar -cf - --exclude=./build --exclude=./.git --exclude=node_modules .) | tar -xf - -C "$work/tree"
build() {
    log=$work/build-$1.log
    cmake --build "$work/build" -j "$(nproc)" > "$log" 2>&1 || { echo "build $1 failed:"; cat "$log"; exit 1; }
}
emcmake cmake -S "$work/tree" -B "$work/build" -DCMAKE_FIND_ROOT_PATH="$lib" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
build 0
for i in 1 2 3 4 5; do
    data=$(sha256sum < "$work/build/ramka.bmp.zlib")
    worker=$(sha256sum < "$work/build/sw.js")
    # One byte of one pixel of the frame picture, another value each time.
    printf "\\$(printf %o $((i * 40)))" | dd of="$work/tree/data/ramka.bmp" bs=1 seek=5000 conv=notrunc 2> /dev/null
    build "$i"
    [ "$(sha256sum < "$work/build/ramka.bmp.zlib")" != "$data" ] || { echo "rebuild $i packed the old picture"; exit 1; }
    [ "$(sha256sum < "$work/build/sw.js")" != "$worker" ] || { echo "rebuild $i kept the old cache's name"; exit 1; }
done
echo "5 rebuilds after a picture change on $(nproc) cores: each succeeded and packed the new picture"
