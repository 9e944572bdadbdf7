#!/bin/sh
# Remakes the README's pictures:
#   docs/balltoy.png  the real window under Xvfb, aimed, the speed line showing
#   docs/flight.gif   a flight with several turns, frame by frame through the
#                     program's own rules and drawing (the same GIF every time)
#   docs/web.png      the web page in headless Chromium on a desktop, aimed the same way
#   docs/web-dark.png the same on a system set to dark
#   docs/web-phone.png the same on a phone's screen, aimed by a finger
#   docs/web-drawing.png walls drawn with a finger on a phone's screen
#   docs/web-photo.png a phone's photo of a maze on paper, at an angle, and
#                     the frame the page made of it
# Needs the test build and the web build (./test.sh makes both); run from anywhere.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/test
aim_x=300 aim_y=240

frames=$(mktemp -d)
"$bin/flight_frames" "$top/data" "$frames" "$aim_x" "$aim_y" 1600 8
convert -delay 3 -loop 0 "$frames"/frame-*.bmp -layers Optimize "$top/docs/flight.gif"
rm -rf "$frames"
echo "wrote docs/flight.gif"

web=$(ls -d "$top"/build/web/balltoy-*-web | tail -n 1)
node "$top/scripts/web-picture.mjs" "$web" "$top/docs/web.png" "$aim_x" "$aim_y"
echo "wrote docs/web.png"
node "$top/scripts/web-picture.mjs" "$web" "$top/docs/web-dark.png" "$aim_x" "$aim_y" dark
echo "wrote docs/web-dark.png"
node "$top/scripts/web-picture.mjs" "$web" "$top/docs/web-phone.png" "$aim_x" "$aim_y" phone
echo "wrote docs/web-phone.png"
node "$top/scripts/web-picture.mjs" "$web" "$top/docs/web-drawing.png" "$aim_x" "$aim_y" drawing
echo "wrote docs/web-drawing.png"
node "$top/scripts/web-picture.mjs" "$web" "$top/docs/web-photo.png" "$aim_x" "$aim_y" photo
echo "wrote docs/web-photo.png"

# The window's screenshot, on a private Xvfb at depth 24.
"$top/scripts/with-xvfb.sh" 24 sh -c '
    set -eu
    bin=$1 out=$2 aim_x=$3 aim_y=$4
    (cd "$bin" && exec ./balltoy) &
    toy=$!
    trap "kill $toy 2>/dev/null; wait $toy || true" EXIT
    until window=$(xdotool search --onlyvisible --class Balltoy 2>/dev/null | head -n 1) && [ -n "$window" ]; do
        sleep 0.1
    done
    sleep 0.6                      # the first moves after start-up are misread
    xdotool mousemove --sync --window "$window" 20 460
    sleep 0.3
    xdotool mousemove --sync --window "$window" "$aim_x" "$aim_y"
    sleep 0.5
    import -window "$window" -strip "$out"
' readme-window "$bin" "$top/docs/balltoy.png" "$aim_x" "$aim_y"
echo "wrote docs/balltoy.png"
