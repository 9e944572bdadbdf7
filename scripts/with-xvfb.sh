#!/bin/sh
# Runs a command on a private X server of its own:
#   scripts/with-xvfb.sh DEPTH COMMAND [ARG...]
# starts Xvfb (640 x 560 at DEPTH bits, on a display number it finds free
# itself), runs COMMAND with DISPLAY set to it and BALLTOY_XVFB_DISPLAY the
# same, and stops the server by its process id when the command ends, also
# when it fails or this script is interrupted. Exits with the command's
# status. A script that runs itself again under this one tells by
# BALLTOY_XVFB_DISPLAY that it is on its private server already. The shell
# scripts' one Xvfb starter (the C++ tests have their own, in their support
# code).
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 DEPTH COMMAND [ARG...]" >&2
    exit 2
fi
depth=$1
shift

number=$(mktemp "${TMPDIR:-/tmp}/balltoy-xvfb-XXXXXX")
log=$number.log
xvfb= command=
stop() {
    if [ -n "$command" ]; then
        kill "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -f "$number" "$log"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# -displayfd: the server takes the first free display and writes its number
# once it accepts connections, so there is no number to guess nor a server
# to poll.
Xvfb -displayfd 3 -screen 0 "640x560x$depth" -nolisten tcp -noreset 3>"$number" >"$log" 2>&1 &
xvfb=$!
tries=0
until grep -q '^[0-9][0-9]*$' "$number"; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ $tries -ge 300 ]; then
        echo "with-xvfb: no Xvfb at depth $depth: $(cat "$log")" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
DISPLAY=:$(cat "$number")
BALLTOY_XVFB_DISPLAY=$DISPLAY
export DISPLAY BALLTOY_XVFB_DISPLAY

# In the background, so that a signal to this script is handled at once (a
# trap waits for a command in the foreground), with this script's own
# standard input (a background command's would be /dev/null). A signal ends
# the command first, then the server.
exec 4<&0
"$@" <&4 4<&- &
command=$!
status=0
wait "$command" || status=$?
command=
exit $status
