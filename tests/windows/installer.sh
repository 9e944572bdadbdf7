#!/bin/sh
# The Windows installer (scripts/build-windows.sh) under Wine, in the 64-bit
# prefix WINEPREFIX names, a test's own (wine_prefix.sh makes it):
#   installer.sh install SETUP ZIP
#     installs it silently (/S) into a folder of another name, and then
#     again over itself as a newer version would, with no folder named: the
#     second goes where the first went, and leaves one entry. The zip's
#     files are there with the zip's bytes, and the uninstaller; the Start
#     menu's shortcut to the program; the entry in Settings > Apps with
#     every value it must have. Then, uninstalled, installs it once more
#     where it goes by default, for the program's test to start.
#   installer.sh uninstall
#     runs the entry's QuietUninstallString, as a deployment tool would, and
#     after Windows' next start (wineboot -r) the prefix holds nothing of
#     the toy: no file the installer made, no registry value naming it.
# The state of the prefix before the first install is kept in the prefix's
# folder, for the last step to compare.
set -eu
: "${WINEPREFIX:?the Wine prefix to install into}"
export WINEDEBUG=-all
# Wine's desktop integration would write menus into this machine's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
fail() { echo "installer: $*" >&2; exit 1; }
# Wine's output, and that of the services it starts and which outlive it,
# goes to a file: a pipe they held would be waited on for ever.
log=$WINEPREFIX.wine.log
run() { wine "$@" >> "$log" 2>&1 < /dev/null; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\balltoy'
user=$(id -un)
local=$WINEPREFIX/drive_c/users/$user/AppData/Local
shortcut="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ball toy.lnk"
files="balltoy.exe ramka.bmp 0605015.bmp README.txt LICENSE.txt NOTICES.txt"
before=$WINEPREFIX.before

# What `wine reg query ARGS...` prints.
query() {
    wine reg query "$@" > "$WINEPREFIX.query" 2>> "$log" < /dev/null || true
    tr -d '\r' < "$WINEPREFIX.query"
}
# The entry's value NAME, as reg prints it.
value() { query "$key" /v "$1" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
# Runs the entry's QuietUninstallString, as a deployment tool would, and
# waits for it: it goes on from a copy of itself in the temporary folder,
# which removes the folder and then the entry.
uninstall_quietly() {
    quiet=$(value QuietUninstallString)
    [ -n "$quiet" ] || fail "no QuietUninstallString"
    program=${quiet#\"} program=${program%%\"*} arguments=${quiet##*\" }
    # shellcheck disable=SC2086
    run "$program" $arguments || fail "the uninstall ended with $?"
    for _ in $(seq 120); do
        [ -n "$(value DisplayName)" ] || break
        sleep 0.5
    done
    [ -z "$(value DisplayName)" ] || fail "the entry is still there a minute after the uninstall"
    sleep 1  # its last steps, scheduling its own removal
}

# The registry and every path in the prefix's drive, as text; the
# wineserver ended first, which writes the registry's files.
state() {
    wineserver -k 2> /dev/null || true
    (cd "$WINEPREFIX" && find drive_c | sort)
    cat "$WINEPREFIX"/*.reg | grep -ic 'balltoy\|ball toy' || true
}

case "$1" in
install)
    setup=$2 zip=$3
    state > "$before"
    run "$setup" /S '/D=C:\Toys' || fail "the first install ended with $?"
    run reg add "$key" /v DisplayVersion /t REG_SZ /d 0.9.0 /f  # as an older version left it
    where=$WINEPREFIX/drive_c/Toys
    echo "an older version's" > "$where/README.txt"
    run "$setup" /S || fail "the install over it ended with $?"
    [ ! -e "$local/Programs/Ball toy" ] || fail "the second install went elsewhere than the first"
    entries=$(query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
        grep -c '^ *DisplayName *REG_SZ *Ball toy$' || true)
    [ "$entries" -eq 1 ] || fail "$entries entries in Settings > Apps, not one"
    rm -rf "$WINEPREFIX.zip"
    unzip -q -d "$WINEPREFIX.zip" "$zip"
    for f in $files; do
        cmp "$where/$f" "$WINEPREFIX.zip"/*/"$f" || fail "$f is not the zip's"
    done
    rm -rf "$WINEPREFIX.zip"
    [ "$(cd "$where" && ls | sort | tr '\n' ' ')" = "$(printf '%s\n' $files uninstall.exe | sort | tr '\n' ' ')" ] ||
        fail "the folder holds $(ls "$where")"
    [ -f "$shortcut" ] || fail "no Start menu shortcut"
    grep -aq 'balltoy\.exe' "$shortcut" || fail "the shortcut names no balltoy.exe"
    [ "$(value DisplayName)" = "Ball toy" ] || fail "DisplayName is $(value DisplayName)"
    [ "$(value DisplayVersion)" = "$BALLTOY_VERSION" ] || fail "DisplayVersion is $(value DisplayVersion)"
    [ "$(value DisplayIcon)" = 'C:\Toys\balltoy.exe' ] || fail "DisplayIcon is $(value DisplayIcon)"
    [ -n "$(value Publisher)" ] || fail "no Publisher"
    [ "$(value UninstallString)" = '"C:\Toys\uninstall.exe"' ] || fail "UninstallString is $(value UninstallString)"
    [ "$(value QuietUninstallString)" = '"C:\Toys\uninstall.exe" /S' ] ||
        fail "QuietUninstallString is $(value QuietUninstallString)"
    size=$(value EstimatedSize)
    [ $((size)) -gt 100 ] || fail "EstimatedSize is $size"
    [ "$(value NoModify)" = 0x1 ] && [ "$(value NoRepair)" = 0x1 ] || fail "NoModify, NoRepair: $(value NoModify), $(value NoRepair)"
    echo "installed twice, in place, with one entry: $(value DisplayName) $(value DisplayVersion), $((size)) KiB"
    uninstall_quietly
    [ ! -e "$where" ] && [ ! -e "$shortcut" ] || fail "the uninstall left the folder or the shortcut"
    run "$setup" /S || fail "the install into the default folder ended with $?"
    [ -f "$local/Programs/Ball toy/balltoy.exe" ] || fail "not in %LOCALAPPDATA%\\Programs\\Ball toy by default"
    # Wine's services, started here with no display, end: the program's
    # test starts them again on its own display.
    wineserver -k
    ;;
uninstall)
    uninstall_quietly
    run wineboot -r
    state > "$WINEPREFIX.after"
    # %LOCALAPPDATA%\Programs is Windows' own folder for programs of the user's.
    grep -vx 'drive_c/users/'"$user"'/AppData/Local/Programs' "$WINEPREFIX.after" | diff "$before" - ||
        fail "the prefix holds more (>) than before the install (<)"
    echo "uninstalled: nothing of the toy is left"
    ;;
*)
    fail "unknown step $1"
    ;;
esac
