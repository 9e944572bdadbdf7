#!/bin/sh
# Serves the web build (scripts/build-web.sh makes it) on this machine only:
#   scripts/serve-web.sh [PORT]      (8000 unless given)
# and prints the address to open; Ctrl-C stops it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
web=$(ls -d "$top"/build/web/balltoy-*-web 2>/dev/null | tail -n 1)
[ -n "$web" ] || { echo "serve-web: no web build in build/web; run scripts/build-web.sh first" >&2; exit 1; }
port=${1:-8000}
echo "The toy is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$web"
