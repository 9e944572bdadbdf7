# Run at install time (cmake/debian-package.cmake), after the values the
# configuration wrote (install-texts-values.cmake in the build folder): the
# desktop entry and the manual page with the paths of this install, and the
# manual and the changelog compressed.
set(BALLTOY_BIN "${CMAKE_INSTALL_PREFIX}/${BALLTOY_INSTALL_BINDIR}")
set(BALLTOY_DATA "${CMAKE_INSTALL_PREFIX}/${BALLTOY_INSTALL_DATADIR}")
configure_file(${BALLTOY_TEXTS_TEMPLATES}/balltoy.desktop.in ${BALLTOY_TEXTS_DIR}/balltoy.desktop @ONLY)
configure_file(${BALLTOY_TEXTS_TEMPLATES}/balltoy.6.in ${BALLTOY_TEXTS_DIR}/balltoy.6 @ONLY)
# Debian's way: the most compression, and no name or time in the header.
foreach(document balltoy.6 changelog)
  execute_process(COMMAND ${GZIP} -9n -c ${BALLTOY_TEXTS_DIR}/${document}
                  OUTPUT_FILE ${BALLTOY_TEXTS_DIR}/${document}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${document}")
  endif()
endforeach()
