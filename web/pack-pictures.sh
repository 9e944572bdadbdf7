#!/bin/sh
# Packs pictures for the page, apart from the program, with emscripten's
# file_packager:
#   web/pack-pictures.sh OUT_DIR PICTURE...
# writes OUT_DIR/pictures.data and OUT_DIR/pictures.js, which the page
# loads before the program. The pictures go to the root of the virtual file
# system, the program's working directory, where it looks first.
set -eu
out=$1
shift
for p do
    shift
    set -- "$@" "$(realpath "$p")@/$(basename "$p")"
done
cd "$out"
# Compressed (--lz4; the program is linked with -sLZ4=1 to read it): the
# pictures are raw bitmaps, a hundredth of their size packed. Quiet unless
# it fails: its one remark, to link with -sFORCE_FILESYSTEM, is heeded
# (cmake/platforms/web.cmake).
said=$("$(em-config EMSCRIPTEN_ROOT)/tools/file_packager" pictures.data --preload "$@" \
    --lz4 --js-output=pictures.js --no-node 2>&1) || { echo "$said" >&2; exit 1; }
# Its random package id names the package in a browser cache that is not
# used here: one made from the pictures instead, so that the same pictures
# give the same files.
id=$(sha256sum pictures.data | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/')
sed -i -E "s/(\"package_uuid\": \")[0-9a-f-]+/\1$id/" pictures.js
