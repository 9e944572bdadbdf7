#!/bin/sh
# Packs pictures for the page:
#   web/pack-pictures.sh OUT_DIR PICTURE...
# writes OUT_DIR/NAME.zlib for each, the picture as a zlib stream (the
# pictures are raw bitmaps, a fiftieth of their size so), which the page
# fetches, inflates (DecompressionStream) and puts in the program's working
# directory, where it looks first. The name is no compressed kind of file
# to a web server, so that none unpacks it on the way.
set -eu
out=$1
shift
for p do
    python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1], "rb").read(), 9))' "$p" \
        > "$out/$(basename "$p").zlib"
done
