# The toy as a web page, included by CMakeLists.txt when building with
# emscripten (scripts/build-web.sh): the page, the program's .js and .wasm,
# the icon and the pictures packed apart from the program, so that other
# pictures need no new link. The install and the zip hold just these.

target_link_options(balltoy PRIVATE
  # The library waits for the browser's frames inside the program's loop.
  # Every function is instrumented: a list of those on the way to a wait
  # misses calls through pointers, and the program then goes wrong quietly.
  -sASYNCIFY
  # The page starts main itself, to be given its status once it has waited.
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=ccall
  -sFORCE_FILESYSTEM=1  # the pictures' package needs the file system's loader
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web)

set(BALLTOY_WEB_ICON balltoy_icon.png)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in index.html @ONLY)

set(web_pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures.data ${CMAKE_CURRENT_BINARY_DIR}/pictures.js)
add_custom_command(OUTPUT ${web_pictures}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/pack-pictures.sh ${CMAKE_CURRENT_BINARY_DIR} ${BALLTOY_PICTURES}
  DEPENDS ${BALLTOY_PICTURES} ${CMAKE_CURRENT_LIST_DIR}/pack-pictures.sh)
add_custom_target(web_pictures ALL DEPENDS ${web_pictures})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/index.html $<TARGET_FILE:balltoy> $<TARGET_FILE_DIR:balltoy>/balltoy.wasm
              ${web_pictures} DESTINATION .)
install(FILES data/${BALLTOY_WEB_ICON} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME balltoy-${PROJECT_VERSION}-web)
include(CPack)
