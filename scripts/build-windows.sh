#!/bin/sh
# Builds the toy for 64-bit Windows and packs it as a zip:
#   build/windows/balltoy-<version>-win64.zip
# holding balltoy.exe (static: it needs only Windows' own DLLs), its two
# pictures, a short text file, the licence and the notices of what the exe
# holds. The same sources give the same zip, byte for byte (see
# scripts/source-date-epoch.sh). Installs what is missing first.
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
toolchain=$top/cmake/mingw-w64-x86_64.cmake

fail() { echo "build-windows: $*" >&2; exit 1; }

# The machine's Debian entries as deb-src entries, in both of apt's formats.
source_entries() {
    mkdir -p "$1"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$1/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] && sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$1/machine.list"
    done
    return 0
}

# One file through apt, which checks its hash; quiet unless it fails.
download() {
    /usr/lib/apt/apt-helper download-file "$1" "$2" "$3" > "$2.log" 2>&1 || { cat "$2.log" >&2; return 1; }
}

# The orig tarball of Debian's allegro4.4, its SHA-256 checked twice: by apt
# against the signed index for the .dsc, and here against the .dsc's own line.
fetch_source() {
    apt_dir=$lib/apt
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/files"
    source_entries "$apt_dir/parts"
    set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts" \
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    # A source that does not answer only warns here; the package must still be found.
    apt-get "$@" update > "$apt_dir/update.log" 2>&1 || cat "$apt_dir/update.log" >&2
    (cd "$apt_dir/files" && apt-get "$@" source --print-uris allegro4.4) > "$apt_dir/uris" ||
        fail "apt cannot find the source package allegro4.4 (see $apt_dir/update.log)"
    dsc_line=$(grep -E "^'[^']+\.dsc' " "$apt_dir/uris") || fail "no .dsc for allegro4.4 in $apt_dir/uris"
    set -- $dsc_line
    dsc_uri=$(echo "$1" | tr -d "'") dsc=$2 dsc_hash=$4
    download "$dsc_uri" "$apt_dir/files/$dsc" "$dsc_hash" || fail "downloading $dsc failed"
    orig_line=$(grep -E "^'[^']+\.orig\.tar\.[a-z0-9]+' " "$apt_dir/uris") ||
        fail "no orig tarball for allegro4.4 in $apt_dir/uris"
    set -- $orig_line
    orig_uri=$(echo "$1" | tr -d "'") orig=$2
    orig_sha=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$apt_dir/files/$dsc" | awk -v f="$orig" '$3 == f { print $1 }')
    [ -n "$orig_sha" ] || fail "$dsc has no SHA-256 for $orig"
    download "$orig_uri" "$apt_dir/files/$orig" "SHA256:$orig_sha" ||
        fail "downloading $orig failed or its checksum is not the one in $dsc"
    echo "$orig_sha  $apt_dir/files/$orig" | sha256sum -c --quiet || fail "$orig does not match $dsc"
    tarball=$apt_dir/files/$orig
}

build_library() {
    fetch_source
    rm -rf "$lib/src" "$lib/build" "$lib/install"
    mkdir -p "$lib/src"
    tar -xf "$tarball" -C "$lib/src" --strip-components=1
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

# The library is rebuilt when the patches, this script or the toolchain change.
stamp=$(cat patches/allegro4.4/*.patch "$0" "$toolchain" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$lib/stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$lib/install/lib/liballeg.a" ]; then
    echo "Building the graphics library for Windows in $lib"
    build_library
    echo "$stamp" > "$lib/stamp"
fi

cmake -S . -B "$out/balltoy" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$lib/install" \
    -DBALLTOY_ZIP_DIR="$out" > /dev/null
cmake --build "$out/balltoy" -j "$jobs"
cmake --build "$out/balltoy" --target zip
ls "$out"/balltoy-*-win64.zip
