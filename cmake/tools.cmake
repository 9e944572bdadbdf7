# The tools that draw the pictures and the page's preview, film a flight
# and scan the aims.
find_package(ZLIB REQUIRED)  # the PNG files
add_library(png_file STATIC tools/png_file.cpp)
target_include_directories(png_file PUBLIC tools)
target_link_libraries(png_file PUBLIC allegro PRIVATE ZLIB::ZLIB)
add_executable(make_pictures tools/make_pictures.cpp)
target_link_libraries(make_pictures PRIVATE ball png_file)

# The toy without its window (its pictures from a folder, the ball released):
# shared by the tools, the benchmark and the tests.
add_library(headless_toy STATIC tools/headless_toy.cpp)
target_include_directories(headless_toy PUBLIC tools)
target_link_libraries(headless_toy PUBLIC frontend)

add_executable(flight_frames tools/flight_frames.cpp)
target_link_libraries(flight_frames PRIVATE headless_toy)

# The page's preview for messengers, the toy in flight: the tool, its core
# (the tests' too), and the picture, which scripts/build-web.sh hands to the
# web build.
add_library(preview STATIC tools/preview.cpp)
target_link_libraries(preview PUBLIC headless_toy png_file)
add_executable(make_preview tools/make_preview.cpp)
target_link_libraries(make_preview PRIVATE preview)
add_custom_command(OUTPUT preview.png
  COMMAND make_preview ${PROJECT_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/preview.png ${BALLTOY_TITLE}
  DEPENDS make_preview ${BALLTOY_PICTURE_SOURCES} VERBATIM)
add_custom_target(preview_png DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/preview.png)

# Which aims keep the ball inside the frame picture: the tool and the test's core.
add_library(aim_scan STATIC tools/aim_scan.cpp)
target_include_directories(aim_scan PUBLIC tools)
target_link_libraries(aim_scan PUBLIC headless_toy)
find_package(Threads REQUIRED)
target_link_libraries(aim_scan PRIVATE Threads::Threads)
add_executable(scan_aims tools/scan_aims.cpp)
target_link_libraries(scan_aims PRIVATE aim_scan)
