#!/bin/sh
# The logic tests cross-built for arm64 in WORK and run there under the
# user-mode emulator (cmake/toolchains/aarch64-linux-gnu.cmake):
#   arm64_logic.sh SOURCE WORK
# The graphics library is the installed arm64 runtime, with this machine's
# own headers: its -dev package cannot be installed beside this machine's,
# and its headers differ from those for arm64 in one macro of the library's
# configuration (ALLEGRO_HAVE_SYS_IO_H) that no header the program reads
# uses. The pkg-config file written here names the two, and the link to the
# runtime that the -dev package would give.
set -eu
source=$1 work=$2
triplet=aarch64-linux-gnu
runtime=/usr/lib/$triplet/liballeg.so.4.4
[ -f "$runtime" ] || { echo "arm64 logic: the library's arm64 runtime is not installed" >&2; exit 1; }
mkdir -p "$work/pkgconfig" "$work/lib"
ln -sf "$runtime" "$work/lib/liballeg.so"
version=$(pkg-config --modversion allegro)  # this machine's: the headers'
printf 'Name: allegro\nDescription: the arm64 runtime, the headers of /usr/include\nVersion: %s\nLibs: -L%s -lalleg\nCflags:\n' \
    "$version" "$work/lib" > "$work/pkgconfig/allegro.pc"
cmake -S "$source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$triplet.cmake" \
    -DBALLTOY_ARM64_PKGCONFIG="$work/pkgconfig" > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j 2 --target logic_tests > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
# The long scan of every aim over the frame picture (seconds natively, many
# minutes emulated) is left to the native run; the rules it flies are the
# ones the other logic tests check.
ctest --test-dir "$work/build" -L logic -E LongScan -j 2 --output-on-failure
