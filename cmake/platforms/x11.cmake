# Linux with X11, native or cross-built for arm64 with
# cmake/toolchains/aarch64-linux-gnu.cmake (the logic tests, tests/arm):
# Debian's library, the program's window properties through Xlib, and the
# Debian package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALLEGRO REQUIRED IMPORTED_TARGET GLOBAL allegro>=4.4)
add_library(allegro ALIAS PkgConfig::ALLEGRO)

target_sources(balltoy PRIVATE src/platform_x11.cpp)
# The window's properties the library does not set, through Xlib and libXpm.
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET x11 xpm)
target_link_libraries(balltoy PRIVATE PkgConfig::XLIBS)
target_compile_definitions(balltoy PRIVATE BALLTOY_WM_NAME="${PROJECT_NAME}" BALLTOY_WM_CLASS="${BALLTOY_WM_CLASS}")

include(cmake/debian-package.cmake)
