#!/bin/sh
# The web build of commit REV, made in a git worktree in build/bench-before
# (kept there until another commit is asked for): prints its folder.
#   bench/web-before.sh REV
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:?usage: bench/web-before.sh REV}
before=$top/build/bench-before
if [ "$(git -C "$before" rev-parse HEAD 2>/dev/null)" != "$(git -C "$top" rev-parse "$rev^{commit}")" ]; then
    git -C "$top" worktree remove --force "$before" 2>/dev/null || rm -rf "$before"
    git -C "$top" worktree add --detach "$before" "$rev" >&2
fi
"$before/scripts/build-web.sh" > "$top/build/bench-before.log" 2>&1 ||
    { echo "building $rev for the web failed: see build/bench-before.log" >&2; exit 1; }
ls -d "$before"/build/web/balltoy-*-web | tail -n 1
