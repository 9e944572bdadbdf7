#!/bin/sh
# A phone's photos of paper made frames, before and after:
# bench/web-photos.mjs on the web build of commit REV (bench/web-before.sh)
# and on this tree's.
#   bench/run-web-photos.sh REV
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
before=$("$top/bench/web-before.sh" "${1:?usage: bench/run-web-photos.sh REV}")
after=$("$top/scripts/build-web.sh" | tail -n 1)
exec node "$top/bench/web-photos.mjs" "$before" "$after"
