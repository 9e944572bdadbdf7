#!/bin/sh
# clang-tidy over a source that only the Windows build compiles:
#   clang_tidy_windows.sh WINDOWS_BUILD_DIR SOURCE
# with the Windows build's compile commands, clang as a mingw-w64 compiler,
# and mingw-w64's C++ and Windows headers (clang keeps its own built-in ones).
set -eu
includes=$(x86_64-w64-mingw32-g++-posix -E -x c++ -v - < /dev/null 2>&1 |
    sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ ' |
    grep -vE '/gcc/x86_64-w64-mingw32/[^/]+/include(-fixed)?$' | sed 's/^ */--extra-arg=-isystem/')
# shellcheck disable=SC2086
exec clang-tidy -p "$1" --quiet --warnings-as-errors='*' --extra-arg=--target=x86_64-w64-mingw32 $includes "$2"
