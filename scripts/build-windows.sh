#!/bin/sh
# Builds the toy for 64-bit Windows and packs it as a zip and an installer:
#   build/windows/balltoy-<version>-win64.zip
#   build/windows/balltoy-<version>-win64-setup.exe
# each holding balltoy.exe (static: it needs only Windows' own DLLs), its
# two pictures, a short text file, the licence and the notices of what the
# exe holds; the installer puts them in the user's own programs folder,
# with a Start menu shortcut and an entry in Settings > Apps
# (packaging/windows/installer.nsi.in). The same sources give the same
# zip and installer, byte for byte (see scripts/source-date-epoch.sh).
# Installs what is missing first.
#
# Debian ships no Windows build of the graphics library, so it is built here
# once from Debian's source package (the orig tarball, checked against the
# checksum in the package's .dsc) with the project's patches for its faults
# on Windows (patches/allegro4.4), and kept in build/windows/allegro until the
# patches or this script change. Apt's configuration is not changed: the
# source is fetched through a private list of deb-src entries derived from
# the machine's own.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-packages.sh windows

out=$top/build/windows
lib=$out/allegro
jobs=$(nproc)
toolchain=$top/cmake/toolchains/mingw-w64-x86_64.cmake

fail() { echo "build-windows: $*" >&2; exit 1; }
. "$top/scripts/library-source.sh"

build_library() {
    unpack_source "$lib"
    for p in patches/allegro4.4/*.patch; do
        echo "applying $p"
        patch -d "$lib/src" -p1 --forward --batch --quiet < "$p" || fail "$p does not apply"
    done
    cmake -S "$lib/src" -B "$lib/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$lib/install" -DSHARED=OFF \
        -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF \
        -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF > "$lib/configure.log" 2>&1 ||
        fail "configuring the library failed (see $lib/configure.log)"
    cmake --build "$lib/build" -j "$jobs" > "$lib/build.log" 2>&1 || fail "building the library failed (see $lib/build.log)"
    cmake --install "$lib/build" > /dev/null
    # Its licence goes with it: the program's zip carries it.
    install -D -m 644 "$lib/src/docs/txt/license.txt" "$lib/install/share/doc/allegro/license.txt"
}

# The library is rebuilt when the patches, the scripts or the toolchain change.
stamp=$(cat patches/allegro4.4/*.patch "$0" scripts/library-source.sh "$toolchain" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$lib/stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$lib/install/lib/liballeg.a" ]; then
    echo "Building the graphics library for Windows in $lib"
    build_library
    echo "$stamp" > "$lib/stamp"
fi

# A build configured with another toolchain file (one that has moved since)
# cannot change it: it starts afresh.
grep -qsx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" "$out/balltoy/CMakeCache.txt" || rm -rf "$out/balltoy"
cmake -S . -B "$out/balltoy" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$lib/install" \
    -DBALLTOY_ZIP_DIR="$out" > /dev/null
cmake --build "$out/balltoy" -j "$jobs"
cmake --build "$out/balltoy" --target zip
cmake --build "$out/balltoy" --target installer
ls "$out"/balltoy-*-win64.zip "$out"/balltoy-*-win64-setup.exe
