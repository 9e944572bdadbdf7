#!/bin/sh
# Makes the Debian source package of the last commit, as a distribution
# takes the project:
#   scripts/build-debian-source.sh [--build [--host ARCH]] [FOLDER]
# (FOLDER: build/debian) writes FOLDER/balltoy_<version>-<revision>.dsc and
# its two tarballs: the
# release tarball (scripts/release-tarball.sh, the dist target's) as
# balltoy_<version>.orig.tar.gz, and .debian.tar.xz, the packaging
# (packaging/debian, put in as debian/ with the copyright file made as the
# CPack package's is). Prints the .dsc's path.
# With --build it also builds the binary packages from it with sbuild in a
# clean Debian 12 chroot (made once with mmdebstrap and kept as
# build/sbuild/bookworm-<arch>.tar.zst: remove it to have it made afresh),
# and runs lintian on the result; then prints lintian's tags and the
# .changes' path. sbuild's log is FOLDER/balltoy_<version>-<revision>_<arch>.build,
# lintian's report FOLDER/lintian.txt. An error or a warning of lintian's fails.
# With --host ARCH (armhf, arm64: another architecture than this machine's),
# the binary package is cross-built for ARCH in the same chroot, as a port
# builds it (sbuild --host: it adds the architecture to the chroot and
# installs crossbuild-essential-ARCH and ARCH's build dependencies itself).
# Installs what is missing first. sbuild's unshare mode maps the build's
# users to subordinate ids: a user who has none in /etc/subuid or
# /etc/subgid is given a range of 65536 there, and the script says so.
set -eu
umask 022  # the packaging's modes as git records them, whatever the caller's umask
build=no host=""
if [ "${1:-}" = --build ]; then
    build=yes
    shift
    if [ "${1:-}" = --host ]; then
        host=${2:?"--host names an architecture (armhf, arm64)"}
        shift 2
    fi
fi
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:-$top/build/debian}"
out=$(cd "${1:-$top/build/debian}" && pwd)
cd "$top"
scripts/install-packages.sh debian

fail() { echo "build-debian-source: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

rm -rf "$out"/balltoy[-_]* "$out/lintian.txt"
tarball=$(scripts/release-tarball.sh "$out")
name=$(basename "$tarball" .tar.gz)
version=${name#balltoy-}
mv "$tarball" "$out/balltoy_$version.orig.tar.gz"
tar -xzf "$out/balltoy_$version.orig.tar.gz" -C "$out"
src=$out/$name
cp -Rp "$src/packaging/debian" "$src/debian"
cmake -DOUTPUT="$src/debian/copyright" -P "$src/cmake/debian-copyright.cmake"
changelog() { dpkg-parsechangelog -l "$src/debian/changelog" -S "$1"; }
# The packaging's files at the changelog's time, as dpkg-source clamps them
# anyway: so sbuild, which makes the source package again from it in the
# chroot, makes the same bytes.
find "$src/debian" -exec touch -h -d "@$(changelog Timestamp)" {} +

package_version=$(changelog Version)
[ "${package_version%-*}" = "$version" ] ||
    fail "the newest entry of packaging/debian/changelog is $package_version, not of the project's version $version"
(cd "$out" && dpkg-source -b "$name") > "$out/dpkg-source.log" 2>&1 ||
    { cat "$out/dpkg-source.log" >&2; fail "dpkg-source -b failed"; }
dsc=$out/balltoy_$package_version.dsc
if [ "$build" = no ]; then
    echo "$dsc"
    exit 0
fi

user=$(id -un)
for ids in /etc/subuid /etc/subgid; do
    if ! grep -qE "^($user|$(id -u)):" "$ids" 2> /dev/null; then
        # After every range already given, so that none overlaps.
        first=100000
        [ ! -f "$ids" ] || first=$(awk -F: -v n=$first '$2 + $3 > n { n = $2 + $3 } END { print n }' "$ids")
        echo "Giving $user the subordinate ids $first to $((first + 65535)) in $ids, for sbuild's unshare mode"
        echo "$user:$first:65536" | $sudo tee -a "$ids" > /dev/null
    fi
done

arch=$(dpkg --print-architecture)
chroot=$top/build/sbuild/bookworm-$arch.tar.zst
if [ ! -f "$chroot" ]; then
    echo "Making a clean Debian 12 build chroot with mmdebstrap: $chroot"
    mkdir -p "$(dirname "$chroot")"
    making=$(dirname "$chroot")/making-$(basename "$chroot")  # its name tells mmdebstrap the format
    mmdebstrap --variant=buildd bookworm "$making" > "$out/mmdebstrap.log" 2>&1 || {
        rm -f "$making"
        tail -n 20 "$out/mmdebstrap.log" >&2
        fail "cannot make the build chroot: mmdebstrap could not install Debian 12 from its package mirror (no network to it?); its log: $out/mmdebstrap.log"
    }
    mv "$making" "$chroot"
fi

# With the source in the .changes, as a first upload has it, for the
# distribution the changelog names; lintian runs here rather than in the
# chroot. A port's build is of the binary package alone.
what="--source"
[ -z "$host" ] || what="--host=$host --no-arch-all"
changes=$out/balltoy_${package_version}_${host:-$arch}.changes
log=$out/balltoy_${package_version}_${host:-$arch}.build
made=$(sha256sum < "$dsc")
# shellcheck disable=SC2086
(cd "$out" && sbuild --chroot-mode=unshare --chroot="$chroot" --dist="$(changelog Distribution)" $what \
    --no-run-lintian --no-run-piuparts --no-run-autopkgtest "$dsc") > "$out/sbuild.out" 2>&1 || {
    tail -n 40 "$log" >&2 2> /dev/null || cat "$out/sbuild.out" >&2
    fail "sbuild failed; its log: $log"
}
[ "$(sha256sum < "$dsc")" = "$made" ] || fail "sbuild made another source package than this script's: $dsc"
# Overridden tags are shown too, and then --fail-on would count them.
lintian --pedantic --display-info --show-overrides --fail-on none "$changes" > "$out/lintian.txt" 2>&1 ||
    { cat "$out/lintian.txt" >&2; fail "lintian failed"; }
! grep -q '^[EW]: ' "$out/lintian.txt" || { cat "$out/lintian.txt" >&2; fail "lintian finds errors or warnings"; }
grep '^[A-Z]: ' "$out/lintian.txt" || true
echo "$changes"
