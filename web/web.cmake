# The toy as a web page, included by CMakeLists.txt when building with
# emscripten (scripts/build-web.sh): the page, the program's .js and .wasm,
# the icon and the pictures packed apart from the program, so that other
# pictures need no new link; the licence and the notices. The install and
# the zip hold just these.

target_link_options(balltoy PRIVATE
  # The library waits for the browser's frames inside the program's loop.
  # Every function is instrumented: a list of those on the way to a wait
  # misses calls through pointers, and the program then goes wrong quietly.
  -sASYNCIFY
  # The page starts main itself, to be given its status once it has waited.
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=ccall,FS
  # The page ends the library as a process's exit would, to start main again.
  -sEXPORTED_FUNCTIONS=_main,_allegro_exit
  -sFORCE_FILESYSTEM=1  # the pictures' package needs the file system's loader
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web)

set(BALLTOY_WEB_ICON balltoy_icon.png)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in index.html @ONLY)
# To install it on a home screen: the manifest and its icons.
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest.in manifest.webmanifest @ONLY)
set(web_icons data/balltoy_icon_192.png data/balltoy_icon_512.png)

set(web_pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures.data ${CMAKE_CURRENT_BINARY_DIR}/pictures.js)
add_custom_command(OUTPUT ${web_pictures}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/pack-pictures.sh ${CMAKE_CURRENT_BINARY_DIR} ${BALLTOY_PICTURES}
  DEPENDS ${BALLTOY_PICTURES} ${CMAKE_CURRENT_LIST_DIR}/pack-pictures.sh)
add_custom_target(web_pictures ALL DEPENDS ${web_pictures})

# The notices of what the program holds besides the toy: the library's
# licence from its source (scripts/build-web.sh installs it beside the
# library), and Debian's copyright file for emscripten's run-time.
find_file(ALLEGRO_LICENSE license.txt PATHS ${ALLEGRO_INCLUDE_DIR}/../share/doc/allegro
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(EMSCRIPTEN_COPYRIGHT copyright PATHS /usr/share/doc/emscripten
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(READ ${ALLEGRO_LICENSE} ALLEGRO_LICENSE_TEXT)
file(READ ${EMSCRIPTEN_COPYRIGHT} EMSCRIPTEN_COPYRIGHT_TEXT)
configure_file(data/NOTICES-web.txt.in NOTICES.txt @ONLY)

set(web_files ${CMAKE_CURRENT_BINARY_DIR}/index.html $<TARGET_FILE:balltoy> $<TARGET_FILE_DIR:balltoy>/balltoy.wasm
              ${web_pictures} ${CMAKE_CURRENT_SOURCE_DIR}/data/${BALLTOY_WEB_ICON} ${CMAKE_CURRENT_BINARY_DIR}/manifest.webmanifest)
list(TRANSFORM web_icons PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
list(APPEND web_files ${web_icons} ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt)

# The service worker, to use the page offline: every file above, its cache
# named from their contents.
add_custom_command(OUTPUT sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/sw.js.in -DOUT=${CMAKE_CURRENT_BINARY_DIR}/sw.js
          "-DFILES=${web_files}" -P ${CMAKE_CURRENT_LIST_DIR}/service-worker.cmake
  DEPENDS ${web_files} balltoy ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/service-worker.cmake
  VERBATIM)
add_custom_target(web_service_worker ALL DEPENDS sw.js)

install(FILES ${web_files} ${CMAKE_CURRENT_BINARY_DIR}/sw.js DESTINATION .)

# The zip: one folder, as `cmake --install` lays it out.
include(cmake/zip.cmake)
zip_target(balltoy-${PROJECT_VERSION}-web balltoy web_pictures web_service_worker)
