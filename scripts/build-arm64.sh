#!/bin/sh
# Builds the toy for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi with
# Raspberry Pi OS or Debian 12) and packs it as a Debian package:
#   build/arm64/balltoy_<version>_arm64.deb
# through the same CMake project and packaging as the amd64 one, with the
# cross compiler. Installs what is missing first (adding the arm64
# architecture to the machine's package system if it lacks it).
#
# The library's arm64 runtime installs beside the amd64 one, but its -dev
# package does not (it is not multi-arch): it is unpacked into
# build/arm64/allegro instead, its liballeg.so link pointed at the installed
# runtime and its pkg-config file at the unpacked headers. The programs built
# here (the tests' too) run under qemu-aarch64-static.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-packages.sh arm64

out=$top/build/arm64
root=$out/allegro
jobs=$(nproc)
multiarch=aarch64-linux-gnu
toolchain=$top/cmake/toolchains/aarch64-linux-gnu.cmake

fail() { echo "build-arm64: $*" >&2; exit 1; }

# The -dev package of the same version as the installed runtime, unpacked
# again when that version or this folder changes (its paths are absolute);
# a download already there is kept.
version=$(dpkg-query -W -f='${Version}' liballegro4.4:arm64)
stamp="$version $root"
if [ "$(cat "$root/stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "Unpacking the graphics library's arm64 headers ($version) into $root"
    rm -rf "$root/sysroot" "$root/stamp"
    deb=$root/download/liballegro4-dev_$(echo "$version" | sed 's/:/%3a/')_arm64.deb  # as apt names it
    if [ ! -f "$deb" ]; then
        rm -rf "$root/download"
        mkdir -p "$root/download"
        (cd "$root/download" && apt-get download "liballegro4-dev:arm64=$version") > "$out/download.log" 2>&1 ||
            fail "cannot download liballegro4-dev:arm64 $version (see $out/download.log)"
    fi
    [ -f "$deb" ] || fail "apt-get download gave no $deb"
    dpkg-deb -x "$deb" "$root/sysroot"
    lib=$root/sysroot/usr/lib/$multiarch
    [ -f /usr/lib/$multiarch/liballeg.so.4.4 ] || fail "the library's arm64 runtime is not installed"
    ln -sf /usr/lib/$multiarch/liballeg.so.4.4 "$lib/liballeg.so"
    sed -i "s|^prefix=.*|prefix=$root/sysroot/usr|" "$lib/pkgconfig/allegro.pc"
    echo "$stamp" > "$root/stamp"
fi

# A build configured with another toolchain file (one that has moved since)
# cannot change it: it starts afresh.
grep -qsx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" "$out/balltoy/CMakeCache.txt" || rm -rf "$out/balltoy"
cmake -S . -B "$out/balltoy" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DBALLTOY_ARM64_SYSROOT="$root/sysroot" > /dev/null
cmake --build "$out/balltoy" -j "$jobs"
(cd "$out/balltoy" && cpack -G DEB -B "$out" > /dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/balltoy_*_arm64.deb
