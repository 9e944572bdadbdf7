#!/bin/sh
# Builds the Debian package, the Windows zip and installer and, when it is
# given, the web zip a second time, from a copy of the sources in a folder of another
# name, later and in another time zone, as a new user would (the README's
# commands), and checks that each comes out byte for byte as the first
# build's. (The umask is the same: cpack gives the .deb's three members the
# modes it makes their files with.) The packages built from the Debian
# source package are built again by tests/debian/debian_package.sh.
#   packages_reproducible.sh SOURCE WORK FIRST_DEB_DIR FIRST_ZIP [FIRST_WEB_ZIP]
set -eu
source=$1 work=$2 first_deb=$(ls "$3"/*.deb) first_zip=$4 first_web_zip=${5:-}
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
# The Windows and web builds take the first build's library (built from the
# same sources and patches, and the same when built again in two clones),
# to spare the time of building it again: what is checked here is the
# program's build and its packing.
first_windows_lib=$(dirname "$first_zip")/allegro
mkdir -p build/windows/allegro
cp -a "$first_windows_lib/install" "$first_windows_lib/stamp" build/windows/allegro/
scripts/build-windows.sh > "$work/windows.log" 2>&1 || { cat "$work/windows.log"; exit 1; }
{
    cmake -S . -B build/package -DBALLTOY_TESTS=OFF &&
        cmake --build build/package --target balltoy -j "$(nproc)" &&
        (cd build/package && cpack -G DEB -B "$work/deb")
} > "$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
if [ -n "$first_web_zip" ]; then
    first_lib=$(dirname "$first_web_zip")/allegro
    mkdir -p build/web/allegro
    cp -a "$first_lib/install" "$first_lib/stamp" build/web/allegro/
    scripts/build-web.sh > "$work/web.log" 2>&1 || { cat "$work/web.log"; exit 1; }
fi

status=0
# NAME FIRST SECOND: compares two Debian packages, listing their files when they differ.
compare_debs() {
    if ! cmp "$2" "$3"; then
        echo "the $1 package differs; its files, first and second build:"
        dpkg-deb -c "$2" > "$work/first.$1.list"
        dpkg-deb -c "$3" > "$work/second.$1.list"
        diff "$work/first.$1.list" "$work/second.$1.list" || true
        status=1
    fi
}
compare_debs native "$first_deb" "$(ls "$work"/deb/*.deb)"
# NAME FIRST SECOND: compares two zips, listing their files when they differ.
compare_zips() {
    if ! cmp "$2" "$3"; then
        echo "the $1 zip differs; its files, first and second build:"
        unzip -lv "$2" > "$work/first.$1.list"
        unzip -lv "$3" > "$work/second.$1.list"
        diff "$work/first.$1.list" "$work/second.$1.list" || true
        status=1
    fi
}
compare_zips windows "$first_zip" "$(ls build/windows/balltoy-*-win64.zip)"
setup=$(basename "$first_zip" .zip)-setup.exe
cmp "$(dirname "$first_zip")/$setup" "build/windows/$setup" || { echo "the Windows installer differs"; status=1; }
[ -z "$first_web_zip" ] || compare_zips web "$first_web_zip" "$(ls build/web/balltoy-*-web.zip)"
[ "$status" -eq 0 ] && echo "the packages are the same byte for byte" && rm -rf "$work"
exit "$status"
