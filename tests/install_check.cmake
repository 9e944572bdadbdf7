# Installs into a scratch prefix and builds the Debian package, then checks
# both hold the program, its pictures, the icon in the hicolor theme and as a
# pixmap, AppStream metainfo, the manual page, the package's documents and a
# valid desktop entry that starts the program beside its pictures, laid out
# as Debian lays out a game.
set(expected games/balltoy share/games/balltoy/ramka.bmp share/games/balltoy/0605015.bmp
             share/icons/hicolor/32x32/apps/balltoy.png share/pixmaps/balltoy.xpm
             share/applications/balltoy.desktop share/metainfo/${APPSTREAM_ID}.metainfo.xml
             share/man/man6/balltoy.6.gz share/doc/balltoy/copyright share/doc/balltoy/changelog.gz)

function(check_entry entry prefix)
  execute_process(COMMAND desktop-file-validate ${entry} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out)
    message(FATAL_ERROR "desktop-file-validate ${entry}: ${out}")
  endif()
  file(READ ${entry} text)
  if(NOT text MATCHES "\nExec=${prefix}/games/balltoy\n" OR NOT text MATCHES "\nPath=${prefix}/share/games/balltoy\n")
    message(FATAL_ERROR "the entry must start ${prefix}/games/balltoy in ${prefix}/share/games/balltoy:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
check_entry(${prefix}/share/applications/balltoy.desktop ${prefix})

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${out}")
endif()
file(GLOB deb ${WORK}/package/*.deb)
execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
endif()
foreach(f ${expected})
  if(NOT listing MATCHES "\\./usr/${f}\n")
    message(FATAL_ERROR "the package lacks /usr/${f}:\n${listing}")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb -x ${deb} ${WORK}/unpacked)
check_entry(${WORK}/unpacked/usr/share/applications/balltoy.desktop /usr)
