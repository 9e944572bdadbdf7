# Where the program and its pictures are installed: on Windows and the web
# together, as in the zip; elsewhere as Debian lays out a game. The program
# finds the pictures from where it is (data_from_program), so nothing
# absolute is compiled in.
include(GNUInstallDirs)
if(WIN32 OR EMSCRIPTEN)
  set(BALLTOY_INSTALL_BINDIR .)
  set(BALLTOY_INSTALL_DATADIR .)
else()
  set(BALLTOY_INSTALL_BINDIR games)
  set(BALLTOY_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/balltoy)
endif()
file(RELATIVE_PATH data_from_program /${BALLTOY_INSTALL_BINDIR} /${BALLTOY_INSTALL_DATADIR})
if(NOT data_from_program)
  set(data_from_program .)
endif()

# Folders are installed 755 whatever the umask: packages take their modes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
