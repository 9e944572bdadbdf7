#!/bin/sh
# The link's launcher for the web build (cmake/platforms/web.cmake):
#   web/check-asyncify.sh LIST LINK_COMMAND...
# runs the link, which reports what asyncify instruments (-sASYNCIFY_ADVISE),
# and fails when that differs from LIST (web/asyncify-functions.txt), naming
# each function that differs, and removing the link's output so that the
# next build links again. A function missing from the list may be the one
# end of a new path to a wait that is not instrumented: the program would
# then go wrong quietly in the browser.
set -u
list=$1
shift
out=
prev=
for arg do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
done
log=$(mktemp)
trap 'rm -f "$log" "$log".*' EXIT
"$@" > "$log" 2>&1
status=$?
# What the link says besides the report.
grep -v -e '^\[asyncify\] ' -e '^warning: Asyncify addlist contained a non-existing function name' "$log"
[ "$status" -eq 0 ] || exit "$status"

sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$list" | LC_ALL=C sort -u > "$log.listed"
sed -n -E -e 's/^\[asyncify\] (.*) can change the state due to .*/\1/p' \
          -e 's/^\[asyncify\] (.*) is in the add-list, add$/\1/p' "$log" | LC_ALL=C sort -u > "$log.found"
failed=
if [ ! -s "$log.found" ]; then
    echo "check-asyncify: the link reported nothing instrumented: is -sASYNCIFY_ADVISE still given?" >&2
    failed=1
fi
# Names read a line at a time: a C++ name holds spaces.
LC_ALL=C comm -13 "$log.listed" "$log.found" > "$log.new"
while IFS= read -r name; do
    why=$(grep -F "[asyncify] $name can change the state due to " "$log" | head -n 1 | sed 's/.* due to //')
    echo "check-asyncify: $name waits for the browser (it calls $why) but is not in $list:" \
         "add $name there, and every function that calls it through a pointer on the way from main," \
         "or that path loses the wait quietly" >&2
    failed=1
done < "$log.new"
LC_ALL=C comm -23 "$log.listed" "$log.found" > "$log.gone"
while IFS= read -r name; do
    echo "check-asyncify: $name is in $list, but the link instruments no such function" \
         "(renamed, inlined into its callers, or off the way to a wait): take it out," \
         "and name what now calls the wait in its place" >&2
    failed=1
done < "$log.gone"
if [ -n "$failed" ]; then
    [ -n "$out" ] && rm -f "$out" "${out%.js}.wasm"
    exit 1
fi
