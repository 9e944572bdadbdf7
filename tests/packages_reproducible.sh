#!/bin/sh
# Builds the Debian package and the Windows zip a second time, from a copy of
# the sources in a folder of another name, later and in another time zone, as
# a new user would (the README's commands), and checks that both come out
# byte for byte as the first build's. (The umask is the same: cpack gives the
# .deb's three members the modes it makes their files with.)
#   packages_reproducible.sh SOURCE WORK FIRST_DEB_DIR FIRST_ZIP
set -eu
source=$1 work=$2 first_deb=$(ls "$3"/*.deb) first_zip=$4
copy=$work/another-checkout
rm -rf "$work"
mkdir -p "$copy"

# The sources as they stand, committed or not, and git's record of them: the
# packages' time is the last commit's.
if git -C "$source" rev-parse --git-dir > /dev/null 2>&1; then
    (cd "$source" && git ls-files -co --exclude-standard | while IFS= read -r f; do
        [ -e "$f" ] && printf '%s\n' "$f"; done > "$work/files")
    (cd "$source" && tar -cf - -T "$work/files" .git) | tar -xf - -C "$copy"
else
    (cd "$source" && tar --exclude=./build -cf - .) | tar -xf - -C "$copy"
fi

cd "$copy"
export TZ=XYZ-13  # thirteen hours east of UTC
scripts/build-windows.sh > "$work/windows.log" 2>&1 || { cat "$work/windows.log"; exit 1; }
{
    cmake -S . -B build/package -DBALLTOY_TESTS=OFF &&
        cmake --build build/package --target balltoy -j "$(nproc)" &&
        (cd build/package && cpack -G DEB -B "$work/deb")
} > "$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }

status=0
second_deb=$(ls "$work"/deb/*.deb)
second_zip=$(ls build/windows/balltoy-*-win64.zip)
if ! cmp "$first_deb" "$second_deb"; then
    echo "the package differs; its files, first and second build:"
    dpkg-deb -c "$first_deb" > "$work/first.list"
    dpkg-deb -c "$second_deb" > "$work/second.list"
    diff "$work/first.list" "$work/second.list" || true
    status=1
fi
if ! cmp "$first_zip" "$second_zip"; then
    echo "the zip differs; its files, first and second build:"
    unzip -lv "$first_zip" > "$work/first.zip.list"
    unzip -lv "$second_zip" > "$work/second.zip.list"
    diff "$work/first.zip.list" "$work/second.zip.list" || true
    status=1
fi
[ "$status" -eq 0 ] && echo "the package and the zip are the same byte for byte" && rm -rf "$work"
exit "$status"
