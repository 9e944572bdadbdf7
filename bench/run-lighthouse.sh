#!/bin/sh
# Lighthouse on the web build (scripts/build-web.sh makes it; or the page's
# folder given), served by
# python3's http.server on 127.0.0.1 as scripts/serve-web.sh serves it, in
# Debian's Chromium, with Lighthouse's mobile profile (a mid-range phone, a
# slow 4G link, simulated); prints the four scores and the metrics behind
# performance. A measurement, not a test: its figures are in
# docs/performance.md. Lighthouse comes from npm as the web tests' lock
# file pins it (tests/web, where the tests use it too), installed there on
# the first run as ./test.sh installs it.
#   bench/run-lighthouse.sh [WEB_BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/tests/web
stamp=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$dir/node_modules/.lock-stamp" 2>/dev/null)" != "$stamp" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$stamp" > "$dir/node_modules/.lock-stamp"
fi
web=${1:-$(ls -d "$top"/build/web/balltoy-*-web | tail -n 1)}
work=$(mktemp -d)
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$web" > "$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
until port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\).*/\1/p' "$work/server.log") && [ -n "$port" ]; do
    kill -0 "$server" || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done
# As the tests start it: no background traffic to hosts this machine cannot
# reach; Chromium's sandbox refuses to run as root.
flags="--headless=new --disable-gpu --no-first-run --disable-background-networking --disable-component-update --disable-sync"
[ "$(id -u)" -ne 0 ] || flags="$flags --no-sandbox"
CHROME_PATH=${BALLTOY_CHROMIUM:-$(command -v chromium)} "$dir/node_modules/.bin/lighthouse" "http://127.0.0.1:$port/" \
    --quiet --chrome-flags="$flags" --output=json --output-path="$work/report.json"
node -e '
const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const line = (what, value) => console.log(`${what.padEnd(36)} ${value}`);
for (const [id, c] of Object.entries(r.categories)) line(c.title, c.score.toFixed(2));
for (const id of ["first-contentful-paint", "largest-contentful-paint", "speed-index", "total-blocking-time",
                  "cumulative-layout-shift", "interactive", "mainthread-work-breakdown", "bootup-time",
                  "unused-javascript", "total-byte-weight"]) {
  const a = r.audits[id];
  if (a) line(a.title, a.displayValue ?? a.scoreDisplayMode);
}
console.log(`Lighthouse ${r.lighthouseVersion}, ${r.environment.hostUserAgent}`);
' "$work/report.json"
