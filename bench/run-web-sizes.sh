#!/bin/sh
# The page's files before and after: bench/web-sizes.mjs on the web build
# of commit REV (bench/web-before.sh) and on this tree's.
#   bench/run-web-sizes.sh REV
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
before=$("$top/bench/web-before.sh" "${1:?usage: bench/run-web-sizes.sh REV}")
after=$("$top/scripts/build-web.sh" | tail -n 1)
exec node "$top/bench/web-sizes.mjs" "$before" "$after"
