#!/bin/bash
# An investigation, not a benchmark: how long the toy takes to end, the
# Windows build under Wine against the Linux (X11) build, each in a real
# window on a private Xvfb (scripts/with-xvfb.sh), with no window manager
# unless one is asked for. What it found, and why the Windows tests run Wine
# under openbox: docs/windows.md.
#
#   (a) Esc to the window being gone (unmapped or destroyed)
#   (b) Esc to the process's exit (status 0)
#   with ramka.bmp missing:
#   (c) the start to the message box appearing, and how long the black
#       window showed before it; on X11 the message goes to xmessage, here a
#       stand-in that returns at once, so (c) is the start to the exit
#   (d) Return pressed on the box to the process's exit (status 255)
#
# Esc and Return are held (keydown, 0.15 s, keyup) after `xdotool windowfocus
# --sync`, and the clock starts just before the keydown; Esc is pressed a
# second after the window appears (input is installed after it). The window
# and the box are looked for every 10 ms or so, each look a few ms itself.
# Prints each run, then medians and ranges in seconds ("-": the window was
# never seen, shown for less than one look).
#
#   tools/wine-exit-times.sh [-n RUNS] [-z ZIP] [-p WINEPREFIX] [-x X11_EXE]
#                            [-d DEPTH] [-w WINDOW_MANAGER] [--windows-only | --x11-only]
#
# RUNS defaults to 10; ZIP to build/windows/balltoy-*-win64.zip (made by
# scripts/build-windows.sh); X11_EXE to build/x11/balltoy, built when missing.
# -w starts a window manager (a command, e.g. openbox) on the Xvfb first.
# The Wine prefix is made afresh as the tests make theirs
# (tests/windows/wine_prefix.sh): in a scratch folder, removed after, or
# with -p in the folder given, which is emptied first and kept; its
# wineserver is ended after the run, so it must not be in use by anything
# else. Everything the script starts (the window manager, the programs, the
# prefix's wine processes; the Xvfb through with-xvfb.sh) is stopped at the
# end, also when it fails or is interrupted.
set -eu
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
arguments=("$@")

runs=10 zip= prefix= x11_exe= depth=24 wm= do_windows=1 do_x11=1
while [ $# -gt 0 ]; do
    case "$1" in
    -n) runs=$2; shift 2 ;;
    -z) zip=$2; shift 2 ;;
    -p) prefix=$2; shift 2 ;;
    -x) x11_exe=$2; shift 2 ;;
    -d) depth=$2; shift 2 ;;
    -w) wm=$2; shift 2 ;;
    --windows-only) do_x11=0; shift ;;
    --x11-only) do_windows=0; shift ;;
    *) echo "usage: $0 [-n RUNS] [-z ZIP] [-p WINEPREFIX] [-x X11_EXE] [-d DEPTH] [-w WINDOW_MANAGER] [--windows-only|--x11-only]" >&2
       exit 2 ;;
    esac
done

fail() { echo "wine-exit-times: $*" >&2; exit 1; }

# The rest runs on a private X server of its own.
if [ -z "${DISPLAY:-}" ] || [ "${BALLTOY_XVFB_DISPLAY:-}" != "$DISPLAY" ]; then
    exec "$top/scripts/with-xvfb.sh" "$depth" "$0" "${arguments[@]}"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/balltoy-exit-times-XXXXXX")
wm_pid= prog_pid= key_pid= wine_started=

cleanup() {
    set +e
    [ -n "$key_pid" ] && kill "$key_pid" 2>/dev/null
    [ -n "$prog_pid" ] && kill -- "-$prog_pid" 2>/dev/null
    if [ -n "$wine_started" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null
        WINEPREFIX=$prefix wineserver -w 2>/dev/null
    fi
    [ -n "$wm_pid" ] && kill -- "-$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Every background job its own process group, so that ending a program ends
# whatever it started too.
set -m

sub() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# --- The X server, and a window manager on it if asked for.
screen="Xvfb $DISPLAY at depth $depth, no window manager"
if [ -n "$wm" ]; then
    $wm > "$scratch/wm.log" 2>&1 &
    wm_pid=$!
    # Running, it names itself on the root window (_NET_SUPPORTING_WM_CHECK).
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || fail "the window manager $wm ended: $(cat "$scratch/wm.log")"
        sleep 0.1
    done
    screen="Xvfb $DISPLAY at depth $depth, window manager $wm"
fi

# --- Looking at windows.
visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }

# Starts a program in folder $1 (the rest is the command); its status and the
# moment it ended go to $scratch/rc and $scratch/end.
start_program() {
    local dir=$1; shift
    rm -f "$scratch/rc" "$scratch/end"
    ( set +e; cd "$dir" && "$@" > "$scratch/out.txt" 2>&1; echo $? > "$scratch/rc"; echo "$EPOCHREALTIME" > "$scratch/end" ) &
    prog_pid=$!
}

wait_for_end() {  # seconds
    local deadline=$((SECONDS + $1))
    while [ ! -s "$scratch/end" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end within $1 s"
        sleep 0.01
    done
    wait "$prog_pid" 2>/dev/null || true
    prog_pid=
    exit_status=$(cat "$scratch/rc")
    end_time=$(cat "$scratch/end")
}

# The first visible window of class $1 that is not a dialog; "" after $2 seconds.
find_main_window() {
    local deadline=$((SECONDS + $2)) id
    while [ $SECONDS -lt $deadline ]; do
        for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
            is_dialog "$id" || { echo "$id"; return; }
        done
        sleep 0.01
    done
}

# Holds a key on a window; the clock starts just before the keydown.
press() {  # window key
    xdotool windowfocus --sync "$1"
    key_start=$EPOCHREALTIME
    ( xdotool keydown "$2"; sleep 0.15; xdotool keyup "$2" ) > /dev/null 2>&1 &
    key_pid=$!
}

key_done() { wait "$key_pid" 2>/dev/null || true; key_pid=; }

# (a) and (b) for one run, in $a and $b.
time_esc() {  # folder class command...
    local dir=$1 class=$2; shift 2
    start_program "$dir" "$@"
    local w; w=$(find_main_window "$class" 30)
    [ -n "$w" ] || fail "no window of class $class appeared; the program printed: $(cat "$scratch/out.txt")"
    sleep 1
    press "$w" Escape
    while visible "$w"; do
        [ ! -s "$scratch/end" ] || break
        sleep 0.01
    done
    local gone; gone=$EPOCHREALTIME
    key_done
    wait_for_end 30
    [ "$exit_status" = 0 ] || echo "  (Esc run ended with status $exit_status)" >&2
    a=$(sub "$gone" "$key_start") b=$(sub "$end_time" "$key_start")
}

# (c), the black window's time and (d) for one run with a message box, in $c, $black and $d.
time_box() {  # folder class command...
    local dir=$1 class=$2; shift 2
    local start; start=$EPOCHREALTIME
    start_program "$dir" "$@"
    local main= shown= hidden= box= id ids deadline=$((SECONDS + 30))
    while [ -z "$box" ]; do
        [ $SECONDS -lt $deadline ] || fail "no message box appeared within 30 s"
        [ ! -s "$scratch/end" ] || fail "the program ended before its message box appeared"
        ids=$(xdotool search --onlyvisible --class "$class" 2>/dev/null || true)
        for id in $ids; do
            if is_dialog "$id"; then box=$id; elif [ -z "$main" ]; then main=$id shown=$EPOCHREALTIME; fi
        done
        if [ -n "$main" ] && [ -z "$hidden" ] && ! visible "$main"; then hidden=$EPOCHREALTIME; fi
        [ -n "$box" ] || sleep 0.01
    done
    local box_time; box_time=$EPOCHREALTIME
    [ -n "$hidden" ] || hidden=$box_time
    black=-
    [ -z "$shown" ] || black=$(sub "$hidden" "$shown")
    sleep 0.5
    [ ! -s "$scratch/end" ] || fail "the program ended before its message box was dismissed"
    press "$box" Return
    key_done
    wait_for_end 30
    [ "$exit_status" = 255 ] || echo "  (missing-picture run ended with status $exit_status)" >&2
    c=$(sub "$box_time" "$start") d=$(sub "$end_time" "$key_start")
}

# (c) on X11, in $c: the start to the exit; and how long the window showed, in $black.
time_x11_missing() {  # folder command...
    local dir=$1; shift
    local start; start=$EPOCHREALTIME
    start_program "$dir" "$@"
    local main= shown= hidden= id
    while [ ! -s "$scratch/end" ]; do
        if [ -z "$main" ]; then
            id=$(xdotool search --onlyvisible --class Balltoy 2>/dev/null | head -n 1 || true)
            [ -z "$id" ] || { main=$id; shown=$EPOCHREALTIME; }
        elif [ -z "$hidden" ] && ! visible "$main"; then
            hidden=$EPOCHREALTIME
        fi
        sleep 0.01
    done
    wait_for_end 30
    [ "$exit_status" = 255 ] || echo "  (missing-picture run ended with status $exit_status)" >&2
    black=-
    [ -z "$shown" ] || black=$(sub "${hidden:-$end_time}" "$shown")
    c=$(sub "$end_time" "$start")
}

# Median and range of each column of a file of numbers ("-" skipped).
summary() {  # file label...
    local file=$1; shift
    local col=1 label
    for label in "$@"; do
        awk -v c=$col '$c != "-" { print $c }' "$file" | sort -n | awk -v label="$label" '
            { v[NR] = $1 }
            END {
                if (NR == 0) { printf "  %-36s %8s\n", label, "-"; exit }
                m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "  %-36s %8.3f   %.3f - %.3f\n", label, m, v[1], v[NR]
            }'
        col=$((col + 1))
    done
}

header() { printf "  %-36s %8s   %s\n" "" median range; }

# --- The Windows build under Wine.
if [ $do_windows = 1 ]; then
    if [ -z "$zip" ]; then
        set -- "$top"/build/windows/balltoy-*-win64.zip
        [ -e "$1" ] || fail "no build/windows/balltoy-*-win64.zip: run scripts/build-windows.sh first"
        zip=$1
    fi
    [ -f "$zip" ] || fail "no zip $zip"
    zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
    export WINEDEBUG=-all
    [ -n "$prefix" ] || prefix=$scratch/wine-prefix
    mkdir -p "$prefix"
    prefix=$(cd "$prefix" && pwd)
    export WINEPREFIX=$prefix
    wine_started=1
    echo "Setting up the Wine prefix $prefix" >&2
    "$top/tests/windows/wine_prefix.sh" make "$prefix" > "$scratch/wineboot.log" 2>&1 ||
        fail "making the Wine prefix failed: $(cat "$scratch/wineboot.log")"

    mkdir -p "$scratch/win"
    (cd "$scratch/win" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
    app=$(echo "$scratch"/win/*/balltoy.exe)
    [ -f "$app" ] || fail "no balltoy.exe in $zip"
    full=$(dirname "$app")
    missing=$scratch/win-missing
    cp -r "$full" "$missing"
    rm "$missing/ramka.bmp"

    echo "Windows build under Wine: $zip, $(wine --version), $screen"
    echo "  run   (a) Esc->gone  (b) Esc->exit  (c) start->box  black shown  (d) Return->exit"
    : > "$scratch/windows.txt"
    for i in $(seq "$runs"); do
        time_esc "$full" balltoy.exe wine balltoy.exe
        time_box "$missing" balltoy.exe wine balltoy.exe
        printf "  %3d   %11s  %11s  %13s  %11s  %14s\n" "$i" "$a" "$b" "$c" "$black" "$d"
        echo "$a $b $c $black $d" >> "$scratch/windows.txt"
    done
    header
    summary "$scratch/windows.txt" "(a) Esc to the window gone" "(b) Esc to the exit" \
        "(c) start to the message box" "    black window shown before it" "(d) Return on the box to the exit"
    echo
    # End this prefix's wine processes before the X11 runs.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wine_started=
fi

# --- The Linux build.
if [ $do_x11 = 1 ]; then
    if [ -z "$x11_exe" ]; then
        x11_exe=$top/build/x11/balltoy
        if [ ! -x "$x11_exe" ]; then
            echo "Building the Linux program in build/x11" >&2
            cmake -S "$top" -B "$top/build/x11" -DBALLTOY_TESTS=OFF > "$scratch/cmake.log" 2>&1 &&
                cmake --build "$top/build/x11" --target balltoy -j 6 >> "$scratch/cmake.log" 2>&1 ||
                fail "building the Linux program failed: $(tail -n 20 "$scratch/cmake.log")"
        fi
    fi
    [ -x "$x11_exe" ] || fail "no program $x11_exe"
    x11_exe=$(cd "$(dirname "$x11_exe")" && pwd)/$(basename "$x11_exe")
    mkdir -p "$scratch/x11" "$scratch/x11-missing" "$scratch/bin"
    # The program beside its pictures, as in its build folder; beside only one of them.
    cp "$x11_exe" "$top/data/ramka.bmp" "$top/data/0605015.bmp" "$scratch/x11/"
    cp "$x11_exe" "$top/data/0605015.bmp" "$scratch/x11-missing/"
    # The library shows a message with xmessage and waits for it: the tests' stand-in returns at once.
    cp "$top/tests/support/xmessage" "$scratch/bin/xmessage"

    echo "Linux build: $x11_exe, $screen"
    echo "  run   (a) Esc->gone  (b) Esc->exit  (c) start->exit  black shown"
    : > "$scratch/x11.txt"
    for i in $(seq "$runs"); do
        time_esc "$scratch/x11" Balltoy ./balltoy
        time_x11_missing "$scratch/x11-missing" env PATH="$scratch/bin:$PATH" ./balltoy
        printf "  %3d   %11s  %11s  %14s  %11s\n" "$i" "$a" "$b" "$c" "$black"
        echo "$a $b $c $black" >> "$scratch/x11.txt"
    done
    header
    summary "$scratch/x11.txt" "(a) Esc to the window gone" "(b) Esc to the exit" \
        "(c) start to the exit (no box)" "    window shown before it"
fi
