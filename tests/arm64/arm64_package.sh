#!/bin/sh
# The arm64 package (scripts/build-arm64.sh), against the amd64 one:
#   arm64_package.sh check ARM64_DEB AMD64_DEB_DIR WORK COMPILE_COMMANDS
#     Architecture arm64, the arm64 runtime in its Depends, lintian clean,
#     the same files as the amd64 package and, but for the program, the same
#     bytes; the hardening flags for arm64 in every compile of its build
#     (COMPILE_COMMANDS, its compile_commands.json) and in the program; and
#     no fused multiply-add anywhere in the program.
#   arm64_package.sh fma PROGRAM
#     only the last check, on any arm64 program.
#   arm64_package.sh install ARM64_DEB | remove
#     installs it on this machine with dpkg (refused if a balltoy of another
#     architecture is installed), and removes it again.
set -eu
fail() { echo "arm64 package: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# PROGRAM: fails if it holds a fused multiply-add, scalar or vector: the
# rules' float arithmetic must round after each multiplication.
no_fused_multiply_add() {
    fused=$(aarch64-linux-gnu-objdump -d --no-show-raw-insn "$1" |
        grep -E '^ +[0-9a-f]+:[[:space:]]+(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)[[:space:]]' || true)
    [ -z "$fused" ] || fail "$1 holds $(printf '%s\n' "$fused" | wc -l) fused multiply-add instructions:
$fused"
    aarch64-linux-gnu-objdump -d "$1" | grep -qE '^ +[0-9a-f]+:.*[[:space:]]fmul[[:space:]]' ||
        fail "$1 holds no float multiplication at all: not the program?"
}

# dpkg takes its lock for a while when another install runs: wait for it.
dpkg_locked() {
    for _ in $(seq 60); do
        if out=$($sudo dpkg "$@" 2>&1); then
            return 0
        fi
        case "$out" in *lock*) sleep 2 ;; *) printf '%s\n' "$out" >&2; return 1 ;; esac
    done
    fail "dpkg's lock stayed taken"
}

case "$1" in
fma)
    no_fused_multiply_add "$2"
    ;;
check)
    arm64=$2 amd64=$(ls "$3"/*.deb) work=$4 compiles=$5
    rm -rf "$work"
    mkdir -p "$work"
    [ "$(dpkg-deb -f "$arm64" Architecture)" = arm64 ] || fail "its Architecture is $(dpkg-deb -f "$arm64" Architecture)"
    # dpkg-shlibdeps found the arm64 runtime: the dependency dpkg resolves
    # with liballegro4.4:arm64 on install.
    depends=$(dpkg-deb -f "$arm64" Depends)
    printf '%s\n' "$depends" | grep -qE '(^|, )liballegro4\.4 \(>= [^)]+\)' || fail "Depends lacks the library: $depends"
    names() { dpkg-deb -f "$1" Depends | sed 's/ ([^)]*)//g'; }
    [ "$(names "$arm64")" = "$(names "$amd64")" ] ||
        fail "it depends on other packages than the amd64 one: $depends / $(dpkg-deb -f "$amd64" Depends)"
    # Any hardening tag fails too, though some are only information, but the
    # one that says the program makes no call fortify can check (docs/linux.md).
    lintian --fail-on error,warning --display-info "$arm64" > "$work/lintian.txt" ||
        { cat "$work/lintian.txt"; fail "lintian finds faults"; }
    ! grep hardening- "$work/lintian.txt" | grep -v hardening-no-fortify-functions ||
        fail "lintian finds a hardening fault"
    # Debian 12's dpkg-buildflags lacks the last two; the project adds them.
    for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -mbranch-protection=standard; do
        unflagged=$(grep '"command"' "$compiles" | grep -v -e " $flag " || true)
        [ -z "$unflagged" ] || fail "compiled without $flag: $unflagged"
    done
    for deb in "$arm64" "$amd64"; do
        dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' > "$work/$(basename "$deb").list"
    done
    diff "$work/$(basename "$amd64").list" "$work/$(basename "$arm64").list" ||
        fail "the two packages do not hold the same files with the same modes"
    dpkg-deb -x "$arm64" "$work/arm64"
    dpkg-deb -x "$amd64" "$work/amd64"
    diff -r "$work/amd64/usr/share" "$work/arm64/usr/share" ||
        fail "the packages' data, documents and desktop files differ"
    file -b "$work/arm64/usr/games/balltoy" | grep -q 'ARM aarch64' || fail "the program is not an arm64 one"
    # Fortify and the control-flow mark left out as for the amd64 package;
    # its stack clash check reads only amd64 code ("unknown" here): the flag
    # is checked above instead.
    hardening-check --nofortify --nocfprotection "$work/arm64/usr/games/balltoy"
    no_fused_multiply_add "$work/arm64/usr/games/balltoy"
    rm -rf "$work"
    ;;
install)
    other=$(dpkg-query -W -f='${Status} ${Architecture}\n' balltoy 2>/dev/null | grep '^install ok installed' || true)
    case "$other" in
    "" | *" arm64") ;;
    *) fail "a balltoy of another architecture is installed here: not replaced by the test" ;;
    esac
    dpkg_locked -i "$2"
    dpkg-query -W -f='${Status} ${Architecture}\n' balltoy:arm64 | grep -qx 'install ok installed arm64' ||
        fail "balltoy:arm64 is not installed after dpkg -i"
    ;;
remove)
    if dpkg-query -W -f='${Status}\n' balltoy:arm64 2>/dev/null | grep -q 'ok installed'; then
        dpkg_locked --purge balltoy:arm64
    fi
    [ ! -e /usr/games/balltoy ] || fail "/usr/games/balltoy is still there"
    ;;
*)
    fail "unknown step $1"
    ;;
esac
