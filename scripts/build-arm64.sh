#!/bin/sh
# Builds the toy for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 3, 4,
# 400, 5 or Zero 2 with a 64-bit Raspberry Pi OS or Debian 12), cross-built
# from the Debian source package as a port is (scripts/build-port.sh):
#   build/arm64/balltoy_<version>_arm64.deb
exec "$(dirname "$0")/build-port.sh" arm64
