#!/bin/sh
# Builds the toy for 32-bit ARM Linux (Debian's armhf, ARMv7 and up: a
# Raspberry Pi 2, 3, 4, 400 or Zero 2 with the 32-bit Raspberry Pi OS),
# cross-built from the Debian source package as a port is
# (scripts/build-port.sh):
#   build/armhf/balltoy_<version>_armhf.deb
exec "$(dirname "$0")/build-port.sh" armhf
