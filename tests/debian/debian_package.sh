#!/bin/sh
# The Debian source package's checks, on what scripts/build-debian-source.sh
# --build left in FIRST, for this machine's architecture or cross-built for
# a port's (--host: the .changes in FIRST tells which):
#   debian_package.sh reproducible FIRST SECOND
#     builds it again into SECOND, later, under another umask and time zone
#     (and in the chroot under another random build path): the source
#     package and every binary package the same bytes as FIRST's.
#   debian_package.sh lintian FIRST
#     lintian's report on the .changes has no error and no warning, and the
#     tags it has (information, pedantic, experimental, overridden) are the
#     ones docs/linux.md explains, as lines "- `tag` (letter): why" (a
#     port's build, of the binary package alone, has some of them).
#   debian_package.sh blhc FIRST
#     blhc finds nothing in sbuild's log, and every compile there has the
#     hardening flags Debian 12's blhc does not know, for its architecture.
#   debian_package.sh port FIRST
#     a port's program: of its architecture, hardened, with no fused
#     multiply-add (the rules' float arithmetic must round after each
#     multiplication) and no path of the build machine in it.
#   debian_package.sh contents FIRST CPACK_DEB_DIR
#     the binary package holds the CPack package's files, with their modes,
#     and but for the program the same bytes, plus dh's Debian changelog and
#     lintian override; the same name, section, priority, maintainer,
#     description, dependencies and upstream version.
#   debian_package.sh autopkgtest FIRST | purge FIRST
#     runs the package's autopkgtest with the null runner, which installs
#     the package on this machine (refused if a balltoy of another version
#     is installed); and purges it again.
set -eu
fail() { echo "debian package: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
top=$(cd "$(dirname "$0")/../.." && pwd)
step=$1 first=$2
changes=$(ls "$first"/balltoy_*.changes)
version=$(sed -n 's/^Version: //p' "$changes")
arch=${changes##*_} arch=${arch%.changes}
host=""  # a port's architecture
[ "$arch" = "$(dpkg --print-architecture)" ] || host=$arch
deb=$first/balltoy_${version}_$arch.deb
# "install ok installed VERSION" for the balltoy installed here, if any.
installed() { dpkg-query -W -f='${Status} ${Version}\n' balltoy 2> /dev/null | grep '^install ok installed' || true; }

case "$step" in
reproducible)
    second=$3
    mkdir -p "$(dirname "$second")"
    (umask 077 && TZ=XYZ-13 "$top/scripts/build-debian-source.sh" --build ${host:+--host "$host"} "$second") \
        > "$second.log" 2>&1 || { cat "$second.log"; fail "the second build failed"; }
    status=0 same=0
    for f in "$first"/*.dsc "$first"/*.tar.* "$first"/*.deb; do
        name=$(basename "$f")
        cmp "$f" "$second/$name" && same=$((same + 1)) && continue
        status=1
        case "$name" in
        *.deb)
            dpkg-deb -c "$f" > "$second/$name.first.list"
            dpkg-deb -c "$second/$name" > "$second/$name.second.list"
            echo "$name differs; its files, first and second build:"
            diff "$second/$name.first.list" "$second/$name.second.list" || true
            ;;
        *) echo "$name differs" ;;
        esac
    done
    [ "$status" -eq 0 ] || exit 1
    echo "the second build made the same $same files"
    rm -rf "$second"
    ;;
lintian)
    doc=$top/docs/linux.md
    report=$first/lintian.txt
    [ -s "$report" ] || fail "no lintian report in $report"
    sed -n 's/^\([EWIPXO]\): [^:]*: \([^ ]*\).*/\1 \2/p' "$report" | sort -u > "$first/lintian.tags"
    ! grep '^[EW] ' "$first/lintian.tags" || fail "lintian finds errors or warnings: $(cat "$report")"
    sed -n 's/^- `\([a-z0-9+.-]*\)` (\([IPXO]\)).*/\2 \1/p' "$doc" | sort -u > "$first/explained.tags"
    if [ -z "$host" ]; then
        diff "$first/explained.tags" "$first/lintian.tags" ||
            fail "lintian's tags (>) are not the ones $doc explains (<); its report: $(cat "$report")"
    else
        unexplained=$(comm -13 "$first/explained.tags" "$first/lintian.tags")
        [ -z "$unexplained" ] || fail "lintian's tags $unexplained are not ones $doc explains; its report: $(cat "$report")"
    fi
    echo "lintian: no error or warning, and $(wc -l < "$first/lintian.tags") tags, each explained"
    ;;
blhc)
    log=$first/balltoy_${version}_$arch.build
    out=$(blhc --all "$log" 2>&1) || fail "blhc: $out"
    [ -z "$out" ] || fail "blhc: $out"
    compiles=$(grep -E '^/usr/bin/([a-z0-9_-]+-g|c)\+\+ .* -c ' "$log") || fail "no compile in $log"
    # cmake/hardening.cmake's: the control-flow marks where the architecture has them.
    case "$arch" in
    amd64) flags="-fstack-clash-protection -fcf-protection" ;;
    arm64) flags="-fstack-clash-protection -mbranch-protection=standard" ;;
    *) flags="-fstack-clash-protection" ;;
    esac
    for flag in $flags; do
        ! printf '%s\n' "$compiles" | grep -v -e " $flag " || fail "compiled without $flag"
    done
    echo "blhc finds nothing in $(printf '%s\n' "$compiles" | wc -l) compiles and their links"
    ;;
contents)
    cpack=$(ls "$3"/*.deb)
    work=$first/contents
    rm -rf "$work"
    mkdir -p "$work"
    list() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $2, $6 }' | sort -k 3; }
    # The files dh adds of its own.
    {
        list "$cpack"
        echo "-rw-r--r-- root/root ./usr/share/doc/balltoy/changelog.Debian.gz"
        echo "drwxr-xr-x root/root ./usr/share/lintian/"
        echo "drwxr-xr-x root/root ./usr/share/lintian/overrides/"
        echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/balltoy"
    } | sort -k 3 > "$work/expected"
    list "$deb" > "$work/packaged"
    diff "$work/expected" "$work/packaged" ||
        fail "the package's files (>) are not the CPack package's and dh's own (<)"
    dpkg-deb -x "$cpack" "$work/cpack"
    dpkg-deb -x "$deb" "$work/debian"
    diff -r -x changelog.Debian.gz -x lintian "$work/cpack/usr/share" "$work/debian/usr/share" ||
        fail "the packages' data, documents and desktop files differ"
    file -b "$work/debian/usr/games/balltoy" | grep -q '^ELF .* pie executable' ||
        fail "usr/games/balltoy is no program: $(file -b "$work/debian/usr/games/balltoy")"
    for field in Package Section Priority Maintainer Description; do
        [ "$(dpkg-deb -f "$deb" "$field")" = "$(dpkg-deb -f "$cpack" "$field")" ] ||
            fail "its $field is not the CPack package's: $(dpkg-deb -f "$deb" "$field") / $(dpkg-deb -f "$cpack" "$field")"
    done
    names() { dpkg-deb -f "$1" Depends | sed 's/ ([^)]*)//g' | tr ',' '\n' | tr -d ' ' | sort; }
    [ "$(names "$deb")" = "$(names "$cpack")" ] ||
        fail "it depends on other packages than the CPack one: $(dpkg-deb -f "$deb" Depends) / $(dpkg-deb -f "$cpack" Depends)"
    [ "${version%-*}" = "$(dpkg-deb -f "$cpack" Version)" ] ||
        fail "its upstream version is not the CPack package's: $version / $(dpkg-deb -f "$cpack" Version)"
    echo "the package holds the CPack package's files and dh's own, $(wc -l < "$work/packaged") in all"
    rm -rf "$work"
    ;;
port)
    work=$first/port
    rm -rf "$work"
    mkdir -p "$work"
    dpkg-deb -x "$deb" "$work/package"
    dpkg-deb -x "$first/balltoy-dbgsym_${version}_$arch.deb" "$work/symbols"
    program=$work/package/usr/games/balltoy
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "its Architecture is $(dpkg-deb -f "$deb" Architecture)"
    case "$arch" in
    arm64) machine='ARM aarch64' triplet=aarch64-linux-gnu fused='fmadd|fmsub|fnmadd|fnmsub|fmla|fmls' multiply=fmul ;;
    armhf) machine='ARM, EABI5' triplet=arm-linux-gnueabihf fused='vfma|vfms|vfnma|vfnms' multiply=vmul ;;
    *) fail "no port checks for $arch" ;;
    esac
    file -b "$program" | grep -q "$machine" || fail "the program is not an $arch one: $(file -b "$program")"
    # Fortify and the control-flow mark left out as for the amd64 package;
    # its stack clash check reads only amd64 code ("unknown" here): blhc
    # checks the flag instead.
    hardening-check --nofortify --nocfprotection "$program"
    # With its symbols put back, which tell ARM code, Thumb code and data apart.
    eu-unstrip "$program" "$(find "$work/symbols" -name '*.debug')" -o "$work/whole"
    "$triplet-objdump" -d --no-show-raw-insn "$work/whole" > "$work/code"
    found=$(grep -E "^ +[0-9a-f]+:[[:space:]]+($fused)[.[:space:]]" "$work/code" || true)
    [ -z "$found" ] || fail "the program holds $(printf '%s\n' "$found" | wc -l) fused multiply-adds:
$found"
    grep -qE "^ +[0-9a-f]+:[[:space:]]+$multiply[.[:space:]]" "$work/code" || fail "no float multiplication at all: not the program?"
    ! strings -a "$program" | grep -F /build/ || fail "the program holds paths of the build machine"
    echo "the $arch program: hardened, with no fused multiply-add, no path of the build"
    rm -rf "$work"
    ;;
autopkgtest)
    case "$(installed)" in
    "" | *" $version") ;;
    *) fail "a balltoy of another version is installed here ($(installed)): not replaced by the test" ;;
    esac
    status=0
    autopkgtest "$changes" -- null > "$first/autopkgtest.log" 2>&1 || status=$?
    # 0: every test passed (8 would be: none ran).
    if [ "$status" -ne 0 ] || ! grep -qE '^installed-program +PASS' "$first/autopkgtest.log"; then
        cat "$first/autopkgtest.log"
        fail "autopkgtest ended with $status"
    fi
    sed -n '/@@@@ summary/,$p' "$first/autopkgtest.log"
    ;;
purge)
    [ "$(installed)" != "install ok installed $version" ] || $sudo dpkg --purge balltoy
    [ "$(installed)" != "install ok installed $version" ] || fail "balltoy $version is still installed"
    ;;
*)
    fail "unknown step $step"
    ;;
esac
