# The toy as a web page, included by CMakeLists.txt when building with
# emscripten (scripts/build-web.sh): the page, the program's .js and .wasm,
# the icon and the pictures packed apart from the program, so that other
# pictures need no new link; the licence and the notices; the preview
# picture for messengers. The install and the zip hold just these.

# The library with its web platform (web/allegro), as scripts/build-web.sh builds it.
include(cmake/built-library.cmake)
built_library()
target_sources(balltoy PRIVATE src/platform_web.cpp)
set(web_dir ${PROJECT_SOURCE_DIR}/web)
set(page_dir ${web_dir}/page)  # the page's own files; web_dir holds the build's helpers

# Built for size: the page is downloaded before it can show anything. The
# library is LLVM bitcode too (web/allegro), so the link sees the whole
# program and keeps only what it reaches. -Os, not -Oz: at -Oz emscripten
# links a C library whose memcpy copies a byte at a time (a pass took half
# as long again in the browser) and whose pow and log are its small, inexact
# ones. Neither level nor LTO changes a float rounding of the program's own:
# IEEE semantics and -ffp-contract=off hold as everywhere.
set(web_size_options -Os -flto)
foreach(target balltoy frontend ball)
  target_compile_options(${target} PRIVATE ${web_size_options})
endforeach()

# The library waits for the browser's frames inside the program's loop,
# with asyncify. Only the functions on the way to a wait are instrumented
# (every function would add 390 KB): those reached by direct calls are found
# by the instrumentation itself; calls through pointers are not followed,
# so web/asyncify-functions.txt names the functions that make such a call,
# and those on the way to them. check-asyncify.sh, run as the link's
# launcher, fails the build when what is instrumented differs from that
# list, naming the function.
set(asyncify_list_source ${web_dir}/asyncify-functions.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${asyncify_list_source})
file(STRINGS ${asyncify_list_source} asyncify_lines_read)
set(asyncify_lines "")
foreach(line IN LISTS asyncify_lines_read)  # as check-asyncify.sh reads it
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line)
    string(APPEND asyncify_lines "${line}\n")
  endif()
endforeach()
set(asyncify_add ${CMAKE_CURRENT_BINARY_DIR}/asyncify-add.txt)  # emcc's form: one name a line, nothing else
file(WRITE ${asyncify_add} "${asyncify_lines}")
get_filename_component(allegro_files ${ALLEGRO_LIBRARY} DIRECTORY)
set(allegro_files ${allegro_files}/webfiles.js)
set_target_properties(balltoy PROPERTIES
  CXX_LINKER_LAUNCHER "${web_dir}/check-asyncify.sh;${asyncify_list_source}"
  LINK_DEPENDS "${asyncify_list_source};${web_dir}/check-asyncify.sh;${allegro_files}")

target_link_options(balltoy PRIVATE
  ${web_size_options}
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_ADD=@${asyncify_add} -sASYNCIFY_ADVISE
  # What the page calls: the contract in web/allegro/include/allegro/platform/alweb.h.
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=ccall
  -sEXPORTED_FUNCTIONS=_main,_allegro_exit,_plain_picture_file  # the last: src/platform_web.cpp
  # The files are the web platform's (Module.files), not emscripten's.
  -sFILESYSTEM=0 --js-library ${allegro_files}
  -sDYNAMIC_EXECUTION=0  # nothing made into code at run time: the page's policy forbids it
  -sALLOW_MEMORY_GROWTH=1
  -sMALLOC=emmalloc  # the small allocator: the toy allocates its pictures once
  -sENVIRONMENT=web
  -sTEXTDECODER=2  # every browser it runs in decodes text itself
  # The library's destructors become calls to __cxa_atexit only in the
  # link-time compile, too late for the C library's archive to be searched.
  -Wl,--undefined=__cxa_atexit)

# Packed from the sources, not from the copies beside the program: the
# copies are the `pictures` target's to make. The page learns their names
# from index.html.
set(web_pictures)
set(BALLTOY_WEB_PICTURES)
foreach(picture ${BALLTOY_PICTURE_SOURCES})
  get_filename_component(name ${picture} NAME)
  list(APPEND web_pictures ${CMAKE_CURRENT_BINARY_DIR}/${name}.zlib)
  string(APPEND BALLTOY_WEB_PICTURES " ${name}")
endforeach()
string(STRIP "${BALLTOY_WEB_PICTURES}" BALLTOY_WEB_PICTURES)
add_custom_command(OUTPUT ${web_pictures}
  COMMAND ${web_dir}/pack-pictures.sh ${CMAKE_CURRENT_BINARY_DIR} ${BALLTOY_PICTURE_SOURCES}
  DEPENDS ${BALLTOY_PICTURE_SOURCES} ${web_dir}/pack-pictures.sh)
add_custom_target(web_pictures ALL DEPENDS ${web_pictures})

set(BALLTOY_WEB_ICON balltoy_icon.png)
# The page in English as it is first shown, its words from the English table.
include(${web_dir}/words.cmake)
set(BALLTOY_WEB_LANGUAGE en)
page_words(${page_dir}/words ${BALLTOY_WEB_LANGUAGE})
# The page's meta tags (web/page-meta.cmake): its description, and what a
# messenger shows of a link to it: the title, the description and, given
# the address of the page's folder, that address and the preview picture,
# the toy in flight, which scripts/build-web.sh draws with a native tool
# (tools/preview.h) and which goes beside the page as preview.png. It is for
# messengers, not the page: the service worker does not keep it. The words
# are the English table's, as the page is first shown.
set(BALLTOY_WEB_ADDRESS "" CACHE STRING "The address of the page's folder, absolute and ending in /, for a link's preview")
set(BALLTOY_WEB_PREVIEW "" CACHE FILEPATH "The preview picture, a PNG (scripts/build-web.sh makes it)")
set(web_preview "")
if(BALLTOY_WEB_PREVIEW)
  set(web_preview ${CMAKE_CURRENT_BINARY_DIR}/preview.png)
  configure_file(${BALLTOY_WEB_PREVIEW} ${web_preview} COPYONLY)
endif()
include(${web_dir}/page-meta.cmake)
page_meta_tags(BALLTOY_WEB_META_TAGS "${WORD_TEXT_title}" "${WORD_TEXT_description}" "${BALLTOY_WEB_ADDRESS}"
               "${web_preview}" "${WORD_TEXT_previewAlt}")
# The icons (web/page/icons.svg, each a symbol), written into the page
# itself: its first paint waits for no file of them.
file(READ ${page_dir}/icons.svg icons)
string(FIND "${icons}" "<defs>" from)
string(FIND "${icons}" "</defs>" to)
math(EXPR length "${to} + 7 - ${from}")
string(SUBSTRING "${icons}" ${from} ${length} icons)
string(REPLACE "\n" "" icons "${icons}")
set(BALLTOY_WEB_ICONS "<svg xmlns=\"http://www.w3.org/2000/svg\" hidden>${icons}</svg>")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_dir}/icons.svg)
configure_file(${page_dir}/index.html.in index.html @ONLY)
# To install it on a home screen: the manifest and its icons.
configure_file(packaging/web/manifest.webmanifest.in manifest.webmanifest @ONLY)
set(web_icons data/balltoy_icon_192.png data/balltoy_icon_512.png)

# The notices of what the page holds besides the toy: the library's
# licence from its source (scripts/build-web.sh installs it beside the
# library), Debian's copyright file for emscripten's run-time, and that
# for the QR code generator.
read_notice(EMSCRIPTEN_COPYRIGHT copyright /usr/share/doc/emscripten)
read_notice(QRCODE_COPYRIGHT copyright /usr/share/doc/node-qrcode-generator)
configure_file(packaging/web/NOTICES.txt.in NOTICES.txt @ONLY)

# The page's scripts: plain ES modules, one a concern (page.js says which),
# and Debian's QR code generator (a plain script) made one; all of them
# and the program's own JavaScript shortened for the download by Debian's
# terser, which runs on Debian's JavaScript modules (NODE_PATH, as for
# emscripten's own tools: scripts/build-web.sh).
find_program(TERSER terser REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/scripts)
set(terser ${TERSER} --compress --mangle)
set(qrcode_script /usr/share/javascript/qrcode-generator/qrcode.js)
set(web_scripts ${CMAKE_CURRENT_BINARY_DIR}/scripts/qrcode.js ${CMAKE_CURRENT_BINARY_DIR}/scripts/balltoy.js)
add_custom_command(OUTPUT scripts/qrcode.js
  COMMAND sh -c "{ cat \"$0\"; echo 'export default qrcode;'; } > scripts/qrcode-module.js" ${qrcode_script}
  COMMAND ${terser} --module --output scripts/qrcode.js scripts/qrcode-module.js
  DEPENDS ${qrcode_script} VERBATIM)
add_custom_command(OUTPUT scripts/balltoy.js
  COMMAND ${terser} --output scripts/balltoy.js $<TARGET_FILE:balltoy>
  DEPENDS balltoy VERBATIM)
foreach(module page toy words picture photo sheet closing drawing pen sharing link coder bmp qr mazes)
  add_custom_command(OUTPUT scripts/${module}.js
    COMMAND ${terser} --module --output scripts/${module}.js ${page_dir}/${module}.js
    DEPENDS ${page_dir}/${module}.js VERBATIM)
  list(APPEND web_scripts ${CMAKE_CURRENT_BINARY_DIR}/scripts/${module}.js)
endforeach()
add_custom_target(web_scripts ALL DEPENDS ${web_scripts})
set(web_files ${CMAKE_CURRENT_BINARY_DIR}/index.html ${page_dir}/page.css ${web_scripts} ${BALLTOY_WEB_WORDS}
              ${page_dir}/mazes.json
              $<TARGET_FILE_DIR:balltoy>/balltoy.wasm ${web_pictures} ${CMAKE_CURRENT_SOURCE_DIR}/data/${BALLTOY_WEB_ICON}
              ${CMAKE_CURRENT_BINARY_DIR}/manifest.webmanifest)
list(TRANSFORM web_icons PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
list(APPEND web_files ${web_icons})
# Beside them, read only when asked for: not kept for offline use.
set(web_texts ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt)

# The service worker, to use the page offline: every file the page needs,
# its cache named from their contents. Some of them are other targets' to make, so it
# comes after those targets and is written afresh on every build (only
# when its text changes: configure_file).
add_custom_target(web_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${page_dir}/sw.js.in -DOUT=${CMAKE_CURRENT_BINARY_DIR}/sw.js
          "-DFILES=${web_files}" -P ${web_dir}/service-worker.cmake
  BYPRODUCTS sw.js VERBATIM)
add_dependencies(web_service_worker web_scripts web_pictures)

install(FILES ${web_files} ${web_texts} ${CMAKE_CURRENT_BINARY_DIR}/sw.js ${web_preview} DESTINATION .)

# The zip: one folder, as `cmake --install` lays it out.
include(cmake/zip.cmake)
zip_target(balltoy-${PROJECT_VERSION}-web balltoy web_scripts web_pictures web_service_worker)
