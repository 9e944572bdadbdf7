# Windows, cross-built with cmake/toolchains/mingw-w64-x86_64.cmake
# (scripts/build-windows.sh): the library built for it, the program's
# platform source and resources, and its zip.
include(cmake/built-library.cmake)
built_library()
set_target_properties(allegro PROPERTIES INTERFACE_COMPILE_DEFINITIONS ALLEGRO_STATICLINK
  INTERFACE_LINK_LIBRARIES "kernel32;user32;gdi32;comdlg32;ole32;dinput;ddraw;dxguid;winmm;dsound")

# The stack protector, as on Linux: mingw-w64's libssp, linked in statically.
# Programs that need only Windows' own DLLs, and open no console.
set(windows_compile_options -fstack-protector-strong)
set(windows_link_options -static -mwindows $<$<CONFIG:Release>:-s> -fstack-protector-strong)
foreach(target ball frontend balltoy)
  target_compile_options(${target} PRIVATE ${windows_compile_options})
endforeach()
target_link_options(balltoy PRIVATE ${windows_link_options})

# Resources: the icon group "A", which file managers show; the version
# details of Explorer and Task Manager; the application manifest.
enable_language(RC)
# balltoy.rc finds balltoy.ico through the program's include path (data).
configure_file(packaging/windows/balltoy_version.rc.in balltoy_version.rc @ONLY)
configure_file(packaging/windows/balltoy.manifest.in balltoy.manifest @ONLY)
target_sources(balltoy PRIVATE src/platform_windows.cpp packaging/windows/balltoy.rc
               ${CMAKE_CURRENT_BINARY_DIR}/balltoy_version.rc)
# The linker stamps the exe's PE header with SOURCE_DATE_EPOCH, not the time of the build.
set_target_properties(balltoy PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${BALLTOY_SOURCE_DATE_EPOCH}")

# Texts with the line ends every Windows editor shows, @VARIABLES@ filled in.
function(windows_text from to)
  file(READ ${from} template)
  string(CONFIGURE "${template}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${to} CONTENT "@text@" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${from})
endfunction()
windows_text(packaging/windows/README.txt README.txt)
windows_text(LICENSE LICENSE.txt)
# The notices of what the static exe holds besides the program: the library's
# licence from its source (scripts/build-windows.sh installs it beside the
# library), and the mingw-w64 run-time's copyright file on this machine.
read_notice(MINGW_COPYRIGHT copyright /usr/share/doc/mingw-w64-x86-64-dev)
windows_text(packaging/windows/NOTICES.txt.in NOTICES.txt)

# The zip: one folder with the program beside its pictures and the texts.
install(TARGETS balltoy RUNTIME DESTINATION ${BALLTOY_INSTALL_BINDIR})
install(FILES ${BALLTOY_PICTURES} DESTINATION ${BALLTOY_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
              ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION .)
include(cmake/zip.cmake)
zip_target(balltoy-${PROJECT_VERSION}-win64 balltoy pictures)

# The installer, of the same files (packaging/windows/installer.nsi.in),
# made by Debian's NSIS beside the zip: target `installer`.
find_program(MAKENSIS makensis REQUIRED)
string(REGEX REPLACE "^[-0-9, ]+" "" BALLTOY_PUBLISHER "${BALLTOY_COPYRIGHT}")  # the copyright's holder
set(BALLTOY_ICON ${PROJECT_SOURCE_DIR}/data/balltoy.ico)
configure_file(packaging/windows/installer.nsi.in installer.nsi @ONLY)
add_custom_target(installer
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_CURRENT_BINARY_DIR} -DMAKENSIS=${MAKENSIS}
          -DSCRIPT=${CMAKE_CURRENT_BINARY_DIR}/installer.nsi
          -DOUT=${BALLTOY_ZIP_DIR}/balltoy-${PROJECT_VERSION}-win64-setup.exe
          -P ${PROJECT_SOURCE_DIR}/cmake/nsis_installer.cmake
  DEPENDS balltoy pictures VERBATIM)

if(BALLTOY_TESTS)
  # Run under Wine by the Linux build's tests.
  add_executable(high_memory_probe tests/windows/high_memory_probe_windows.cpp)
  add_executable(picture_probe tests/windows/picture_probe_windows.cpp)
  foreach(probe high_memory_probe picture_probe)
    target_link_libraries(${probe} PRIVATE frontend)
    target_compile_options(${probe} PRIVATE ${windows_compile_options})
    target_link_options(${probe} PRIVATE ${windows_link_options})
  endforeach()
endif()
