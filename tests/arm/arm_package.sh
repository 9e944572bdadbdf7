#!/bin/sh
# The ARM packages (scripts/build-arm64.sh, scripts/build-armhf.sh) on this
# machine, whose package system takes their architectures beside its own
# (multiarch):
#   arm_package.sh unpack DEB ROOT
#     unpacks it into ROOT, for its program to run from there emulated.
#   arm_package.sh install DEB | remove ARCH
#     installs it with dpkg (refused if a balltoy of another architecture is
#     installed), and removes it again.
set -eu
fail() { echo "arm package: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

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
unpack)
    rm -rf "$3"
    mkdir -p "$3"
    dpkg-deb -x "$2" "$3"
    ;;
install)
    arch=$(dpkg-deb -f "$2" Architecture)
    other=$(dpkg-query -W -f='${Status} ${Architecture}\n' balltoy 2>/dev/null | grep '^install ok installed' || true)
    case "$other" in
    "" | *" $arch") ;;
    *) fail "a balltoy of another architecture is installed here: not replaced by the test" ;;
    esac
    dpkg_locked -i "$2"
    dpkg-query -W -f='${Status} ${Architecture}\n' "balltoy:$arch" | grep -qx "install ok installed $arch" ||
        fail "balltoy:$arch is not installed after dpkg -i"
    ;;
remove)
    if dpkg-query -W -f='${Status}\n' "balltoy:$2" 2>/dev/null | grep -q 'ok installed'; then
        dpkg_locked --purge "balltoy:$2"
    fi
    [ ! -e /usr/games/balltoy ] || fail "/usr/games/balltoy is still there"
    ;;
*)
    fail "unknown step $1"
    ;;
esac
