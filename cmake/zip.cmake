# The zip of an installed program, for the Windows and the web builds:
# zip_target(NAME DEPENDS...) adds a target `zip` that writes NAME.zip into
# BALLTOY_ZIP_DIR, one folder NAME as `cmake --install` lays it out, the same
# byte for byte from the same sources (cmake/zip_folder.cmake).
set(BALLTOY_ZIP_DIR ${CMAKE_CURRENT_BINARY_DIR} CACHE PATH "Where the zip target writes the zip")
find_program(ZIP zip REQUIRED)
set(zip_folder_script ${CMAKE_CURRENT_LIST_DIR}/zip_folder.cmake)

function(zip_target name)
  add_custom_target(zip
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_CURRENT_BINARY_DIR} -DNAME=${name} -DOUT=${BALLTOY_ZIP_DIR}
            -DZIP=${ZIP} -DTIME=${BALLTOY_SOURCE_DATE_EPOCH} -P ${zip_folder_script}
    DEPENDS ${ARGN} VERBATIM)
endfunction()
