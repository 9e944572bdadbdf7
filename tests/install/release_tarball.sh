#!/bin/sh
# Makes the release tarball twice and checks it: the same bytes both times;
# its files are what git tracks at the commit, in one folder
# balltoy-<version>/; unpacked outside any git checkout, it configures (the
# packages' time then the changelog's), builds and passes the same logic
# tests as the build given.
#   release_tarball.sh SOURCE WORK BUILD
set -eu
source=$1 work=$2 build=$3
rm -rf "$work"
mkdir -p "$work/first" "$work/second"
first=$("$source/scripts/release-tarball.sh" "$work/first")
# Again, under another umask and in another time zone.
second=$(umask 077 && TZ=XYZ-13 "$source/scripts/release-tarball.sh" "$work/second")
cmp "$first" "$second" || { echo "a second make of the tarball differs"; exit 1; }
name=$(basename "$first" .tar.gz)

git -C "$source" -c core.quotePath=false ls-tree -r --name-only HEAD | sed "s|^|$name/|" | sort > "$work/tracked"
tar -tzf "$first" | grep -v '/$' | sort > "$work/packed"
diff "$work/tracked" "$work/packed" ||
    { echo "the tarball's files (>) are not what git tracks at HEAD (<)"; exit 1; }

outside=$(mktemp -d)
trap 'rm -rf "$outside"' EXIT
tar -xzf "$first" -C "$outside"
cd "$outside/$name"
export GIT_CEILING_DIRECTORIES="$outside"
unset SOURCE_DATE_EPOCH
if git rev-parse --git-dir > /dev/null 2>&1; then
    echo "$outside is inside a git checkout"
    exit 1
fi
jobs=$(nproc)
{ cmake -S . -B build && cmake --build build -j "$jobs" --target logic_tests; } > "$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }

# The packages' time: the changelog's newest date, as dpkg reads it.
sed 's/@BALLTOY_MAINTAINER@/balltoy <balltoy@balltoy.invalid>/' packaging/linux/changelog.in > "$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)
grep -q "SOURCE_DATE_EPOCH} $logged)" build/cpack_time.cmake ||
    { echo "the packages' time is not the changelog's ($logged):"; cat build/cpack_time.cmake; exit 1; }

# Every logic test of the given build, built and passed from the tarball.
logic_tests() { (cd "$1" && ctest -N -L logic) | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p' | sort; }
logic_tests "$build" > "$work/wanted"
logic_tests build > "$work/found"
diff "$work/wanted" "$work/found" ||
    { echo "the tarball's build lacks logic tests (<) of $build (or has others, >)"; exit 1; }
(cd build && ctest -L logic -j "$jobs" --output-on-failure) > "$work/logic.log" 2>&1 ||
    { cat "$work/logic.log"; exit 1; }
echo "$name.tar.gz: $(wc -c < "$first") bytes, $(wc -l < "$work/packed") files; its logic tests pass"
