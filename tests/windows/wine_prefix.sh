#!/bin/sh
# The Windows tests' own Wine prefix, made once a run and removed after it:
#   wine_prefix.sh make DIR     a fresh prefix and a wineserver that stays up
#                               between the tests (each start is faster)
#   wine_prefix.sh remove DIR   ends that wineserver and removes the prefix
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all
case "$1" in
make)
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; fi
    wineboot --init
    # A crash ends the program (status 5) instead of waiting in a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # DirectDraw through GDI: the default renderer (OpenGL in software) takes a whole core.
    wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f
    wineserver -w
    # Up until `remove`; should that never come, it ends itself ten minutes after the last program.
    wineserver -p600 < /dev/null > /dev/null 2>&1  # not holding the caller's output open
    ;;
remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "usage: $0 make|remove DIR" >&2
    exit 2
    ;;
esac
