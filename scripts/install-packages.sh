#!/bin/sh
# Installs the Debian packages the toy needs and that are missing.
#   scripts/install-packages.sh          to build, run and package it
#   scripts/install-packages.sh windows  to build it for Windows
#   scripts/install-packages.sh web      to build it for the web
#   scripts/install-packages.sh debian   to make its Debian source package and build it in a chroot,
#                                        for this machine or cross-built for arm64 or armhf
#   scripts/install-packages.sh test     to build and run the tests too
set -eu

packages="cmake g++ make pkg-config liballegro4-dev x11-utils"
packages="$packages dpkg-dev"  # the package's dependencies come from dpkg-shlibdeps
windows="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 patch zip nsis"
web="emscripten patch zip terser node-qrcode-generator"
web="$web g++ pkg-config liballegro4-dev zlib1g-dev dpkg-dev"  # the native tool that draws the page's preview
# The ARM packages run emulated, installed beside this machine's own
# libraries: the library's arm64 and armhf runtimes, and what the programs
# link; the ARM binutils and elfutils to read the programs' instructions.
# The arm64 logic tests are cross-built: the compiler, and the libraries
# they link for arm64 (the graphics library's headers are this machine's
# own: its -dev package is not multi-arch).
arm="qemu-user-static binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf elfutils"
for a in arm64 armhf; do
    arm="$arm liballegro4.4:$a libstdc++6:$a libx11-6:$a libxpm4:$a"
done
arm="$arm g++-aarch64-linux-gnu libx11-dev:arm64 libxpm-dev:arm64 libgtest-dev:arm64 libbenchmark-dev:arm64 zlib1g-dev:arm64"
# The source package (dpkg-source; its copyright file made by cmake, its
# upstream tarball by git), built in a clean chroot made by mmdebstrap with
# sbuild's unshare mode (uidmap), the chroot kept compressed (zstd).
debian="cmake git dpkg-dev sbuild mmdebstrap uidmap zstd lintian"
# The web tests' browsers (Chromium, Firefox, WebKit's driver and its
# MiniBrowser), and npm for their drivers (tests/web): any node with npm
# will do; Debian's only where there is none.
web_test="chromium firefox-esr webkit2gtk-driver"
command -v npm > /dev/null || web_test="$web_test nodejs npm"
case "${1:-}" in
windows) packages="cmake make $windows" ;;
web) packages="cmake make $web" ;;
debian) packages="$debian" ;;
test)
    packages="$packages $windows libgtest-dev libbenchmark-dev zlib1g-dev xvfb xdotool imagemagick clang-tidy desktop-file-utils clang libclang-rt-14-dev"
    packages="$packages openbox wmctrl"  # a real window manager for the close button's test
    packages="$packages sway wayvnc mutter xwayland dbus-daemon python3-gi"  # Wayland desktops, and mutter's remote desktop's helper
    packages="$packages lintian appstream mandoc devscripts blhc"  # the package's checks, its hardening
    packages="$packages wine wine64"  # the Windows build's
    packages="$packages $web $web_test zbar-tools"
    packages="$packages $arm"
    packages="$packages $debian autopkgtest"  # the source package's, and its installed program's test
    ;;
esac

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for a in $(printf '%s\n' $missing | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
        echo "Adding the $a architecture to this machine's package system (dpkg --add-architecture $a)"
        $sudo dpkg --add-architecture "$a"
    fi
done
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
