# Cross-building for 64-bit ARM Linux (Debian's arm64, as on a Raspberry Pi)
# with Debian's cross compiler. Libraries come from the machine's arm64
# packages in their multiarch folders; the graphics library's headers and
# pkg-config file from its -dev package unpacked into the folder given with
# -DBALLTOY_ARM64_SYSROOT (scripts/build-arm64.sh makes it), since that
# package cannot be installed beside the amd64 one. Programs built here run
# under the user-mode emulator, which takes the arm64 loader and libraries
# from the machine's own root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
# Kept in the cache, where the native test build reads it (tests/CMakeLists.txt).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L / CACHE STRING "Runs the arm64 programs here")

# The project's pkg-config search reads only the arm64 .pc files (and the
# architecture-free ones), the unpacked library's first.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BALLTOY_ARM64_SYSROOT)
if(BALLTOY_ARM64_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR}
      "${BALLTOY_ARM64_SYSROOT}/usr/lib/${triplet}/pkgconfig:/usr/lib/${triplet}/pkgconfig:/usr/share/pkgconfig")
endif()

# CPack would name the machine's own architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

# The library's link is in the unpacked folder, its runtime where the loader
# looks anyway: no run path, which would put the folder's name (and its
# length) into the program.
set(CMAKE_SKIP_RPATH ON CACHE BOOL "No run path in the arm64 programs")
