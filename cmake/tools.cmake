# The tools that draw the pictures, film a flight and scan the aims.
add_executable(make_pictures tools/make_pictures.cpp)
target_link_libraries(make_pictures PRIVATE ball)

add_executable(flight_frames tools/flight_frames.cpp)
target_link_libraries(flight_frames PRIVATE frontend)

# Which aims keep the ball inside the frame picture: the tool and the test's core.
add_library(aim_scan STATIC tools/aim_scan.cpp)
target_include_directories(aim_scan PUBLIC tools)
target_link_libraries(aim_scan PUBLIC frontend)
find_package(Threads REQUIRED)
target_link_libraries(aim_scan PRIVATE Threads::Threads)
add_executable(scan_aims tools/scan_aims.cpp)
target_link_libraries(scan_aims PRIVATE aim_scan)
