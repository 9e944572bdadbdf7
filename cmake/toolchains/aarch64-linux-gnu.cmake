# Cross-building the logic tests for 64-bit ARM Linux (Debian's arm64) with
# Debian's cross compiler, to run them under the user-mode emulator, which
# takes the arm64 loader and libraries from the machine's own root
# (tests/arm/arm64_logic.sh). Libraries come from the machine's arm64
# packages in their multiarch folders; the graphics library's pkg-config
# file from the folder given with -DBALLTOY_ARM64_PKGCONFIG, since its -dev
# package cannot be installed beside the amd64 one. (The arm64 package is
# cross-built from the Debian source package: scripts/build-arm64.sh.)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
# Kept in the cache, where the native test build reads it (tests/CMakeLists.txt).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L / CACHE STRING "Runs the arm64 programs here")

# The project's pkg-config search reads only the arm64 .pc files (and the
# architecture-free ones), the graphics library's first.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BALLTOY_ARM64_PKGCONFIG)
set(ENV{PKG_CONFIG_LIBDIR} "${BALLTOY_ARM64_PKGCONFIG}:/usr/lib/${triplet}/pkgconfig:/usr/share/pkgconfig")

# The libraries are where the loader looks anyway: no run path.
set(CMAKE_SKIP_RPATH ON CACHE BOOL "No run path in the arm64 programs")
