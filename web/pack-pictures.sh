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
# Quiet unless it fails: its one remark, to link with -sFORCE_FILESYSTEM,
# is heeded (web/web.cmake).
said=$("$(em-config EMSCRIPTEN_ROOT)/tools/file_packager" pictures.data --preload "$@" \
    --js-output=pictures.js --no-node 2>&1) || { echo "$said" >&2; exit 1; }
