#!/bin/sh
# Prints when the sources last changed, in seconds since 1970: the time the
# packages give their files (SOURCE_DATE_EPOCH), so that the same sources make
# the same packages. In a git checkout of the project, the last commit's
# time; otherwise the date of the changelog's newest entry.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ] &&
    time=$(git -C "$top" log -1 --format=%ct 2>/dev/null) && [ -n "$time" ]; then
    echo "$time"
else
    logged=$(sed -n 's/^ -- .*  \([^ ].*\)$/\1/p' "$top/packaging/linux/changelog.in" | head -n 1)
    [ -n "$logged" ] || { echo "source-date-epoch: no dated entry in packaging/linux/changelog.in" >&2; exit 1; }
    date -u -d "$logged" +%s
fi
