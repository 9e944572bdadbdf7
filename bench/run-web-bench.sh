#!/bin/sh
# Runs bench/web-bench.mjs on the web build (scripts/build-web.sh makes it)
# against the test build's native count (./test.sh makes build/test).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
web=$(ls -d "$top"/build/web/balltoy-*-web | tail -n 1)
exec node "$top/bench/web-bench.mjs" "$web" "$top/build/test/bench/delay_bench"
