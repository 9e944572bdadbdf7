#!/bin/sh
# The web platform's files tested in node (files_test_web.cpp):
#   files_test.sh FILES_JS WORK
# builds the test with Debian's emscripten against FILES_JS, the platform's
# webfiles.js as the web build installs it, in WORK, and runs it.
set -eu
files=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
# Debian's emscripten runs its tools on node with Debian's JavaScript modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# As the page's program is linked (cmake/platforms/web.cmake), but for node,
# compiled at once (this emscripten's node loader cannot fetch a file), and
# ending with main's status.
em++ -std=c++17 -Wall -Wextra -Werror -O1 "$here/files_test_web.cpp" -o "$work/files_test.js" \
    -sFILESYSTEM=0 --js-library "$files" -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1
node "$work/files_test.js"
