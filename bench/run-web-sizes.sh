#!/bin/sh
# The page's files before and after: bench/web-sizes.mjs on the web build
# of commit REV, built in a git worktree in build/bench-before, and on this
# tree's web build (scripts/build-web.sh makes both).
#   bench/run-web-sizes.sh REV
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:?usage: bench/run-web-sizes.sh REV}
before=$top/build/bench-before
if [ "$(git -C "$before" rev-parse HEAD 2>/dev/null)" != "$(git -C "$top" rev-parse "$rev^{commit}")" ]; then
    git -C "$top" worktree remove --force "$before" 2>/dev/null || rm -rf "$before"
    git -C "$top" worktree add --detach "$before" "$rev"
fi
"$before/scripts/build-web.sh" > "$top/build/bench-before.log" 2>&1 ||
    { echo "building $rev for the web failed: see build/bench-before.log" >&2; exit 1; }
after=$("$top/scripts/build-web.sh" | tail -n 1)
exec node "$top/bench/web-sizes.mjs" "$(ls -d "$before"/build/web/balltoy-*-web | tail -n 1)" "$after"
