# The Windows program's resources and its zip, for the cross-build with
# cmake/mingw-w64-x86_64.cmake (scripts/build-windows.sh).

# Resources: the icon group "A", which file managers show; the version
# details of Explorer and Task Manager; the application manifest.
enable_language(RC)
configure_file(data/balltoy_version.rc.in balltoy_version.rc @ONLY)
configure_file(data/balltoy.manifest.in balltoy.manifest @ONLY)
target_sources(balltoy PRIVATE src/platform_windows.cpp data/balltoy.rc ${CMAKE_CURRENT_BINARY_DIR}/balltoy_version.rc)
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
windows_text(data/README-windows.txt README.txt)
windows_text(LICENSE LICENSE.txt)
# The notices of what the static exe holds besides the program: the library's
# licence from its source (scripts/build-windows.sh installs it beside the
# library), and the mingw-w64 run-time's copyright file on this machine.
find_file(ALLEGRO_LICENSE license.txt PATHS ${ALLEGRO_INCLUDE_DIR}/../share/doc/allegro
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(MINGW_COPYRIGHT copyright PATHS /usr/share/doc/mingw-w64-x86-64-dev
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(READ ${ALLEGRO_LICENSE} ALLEGRO_LICENSE_TEXT)
file(READ ${MINGW_COPYRIGHT} MINGW_COPYRIGHT_TEXT)
windows_text(data/NOTICES-windows.txt.in NOTICES.txt)

# The zip: one folder with the program beside its pictures and the texts.
install(TARGETS balltoy RUNTIME DESTINATION ${BALLTOY_INSTALL_BINDIR})
install(FILES ${BALLTOY_PICTURES} DESTINATION ${BALLTOY_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
              ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION .)
include(cmake/zip.cmake)
zip_target(balltoy-${PROJECT_VERSION}-win64 balltoy pictures)

if(BALLTOY_TESTS)
  # Run under Wine by the Linux build's tests.
  add_executable(high_memory_probe tests/windows/high_memory_probe_windows.cpp)
  target_link_libraries(high_memory_probe PRIVATE frontend)
endif()
