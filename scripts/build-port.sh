#!/bin/sh
# Cross-builds the toy's Debian package for another architecture from the
# Debian source package, with sbuild in the clean Debian 12 chroot that
# scripts/build-debian-source.sh keeps (the two front doors:
# scripts/build-arm64.sh, scripts/build-armhf.sh):
#   scripts/build-port.sh ARCH
# writes build/ARCH/balltoy_<version>_ARCH.deb, what sbuild made in
# build/ARCH/debian (the .changes, its log, lintian's report, the debug
# symbols' package). Prints the package's path.
set -eu
arch=${1:?"usage: scripts/build-port.sh ARCH (armhf, arm64)"}
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build/$arch
mkdir -p "$out"
"$top/scripts/build-debian-source.sh" --build --host "$arch" "$out/debian" > "$out/build.log" 2>&1 ||
    { cat "$out/build.log" >&2; exit 1; }
deb=$(ls "$out"/debian/balltoy_*_"$arch".deb)
version=$(dpkg-deb -f "$deb" Version)
cp "$deb" "$out/balltoy_${version%-*}_$arch.deb"
echo "$out/balltoy_${version%-*}_$arch.deb"
