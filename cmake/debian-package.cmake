# Installation, laid out as Debian lays out a game: the program in games,
# its pictures together in share/games/balltoy, the icon in the hicolor
# theme and as a legacy pixmap, the entry, AppStream metainfo, the manual
# page and the package's documents (templates in packaging/linux); and the
# Debian package of it, made by CPack. The entry's and the manual's paths are
# filled in at install time (cmake/install-texts.cmake), so they hold for
# `cmake --install --prefix` and for the package alike.
set(BALLTOY_SUMMARY "Aim a ball at the pointer, release it with a click and watch it turn at the walls")
set(BALLTOY_DESCRIPTION "A ball sits in a framed picture. While it waits it aims at the mouse pointer;
a left click releases it, and from then on it turns through a right angle at
every black pixel of the picture it runs into. Esc ends the toy. There is no
score, no sound and no reset.")
set(BALLTOY_APPSTREAM_ID invalid.balltoy.balltoy)  # the project has no domain of its own yet
set(BALLTOY_MAINTAINER "balltoy developers <balltoy@balltoy.invalid>"
    CACHE STRING "The Debian package's maintainer, also named in its changelog")

set(templates ${PROJECT_SOURCE_DIR}/packaging/linux)
configure_file(${templates}/balltoy.metainfo.xml.in ${BALLTOY_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${templates}/changelog.in changelog @ONLY)
include(cmake/debian-copyright.cmake)
balltoy_debian_copyright(${CMAKE_CURRENT_BINARY_DIR}/copyright)
install(TARGETS balltoy RUNTIME DESTINATION ${BALLTOY_INSTALL_BINDIR})
install(FILES ${BALLTOY_PICTURES} DESTINATION ${BALLTOY_INSTALL_DATADIR})
install(FILES data/balltoy_icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME balltoy.png)
install(FILES data/balltoy_icon.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME balltoy.xpm)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${BALLTOY_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The texts made at install time, from the values known now.
find_program(GZIP gzip REQUIRED)
set(BALLTOY_TEXTS_TEMPLATES ${templates})
file(CONFIGURE OUTPUT install-texts-values.cmake @ONLY CONTENT [[
set(BALLTOY_INSTALL_BINDIR [==[@BALLTOY_INSTALL_BINDIR@]==])
set(BALLTOY_INSTALL_DATADIR [==[@BALLTOY_INSTALL_DATADIR@]==])
set(BALLTOY_TITLE [==[@BALLTOY_TITLE@]==])
set(BALLTOY_WM_CLASS [==[@BALLTOY_WM_CLASS@]==])
set(BALLTOY_SUMMARY [==[@BALLTOY_SUMMARY@]==])
set(PROJECT_DESCRIPTION [==[@PROJECT_DESCRIPTION@]==])
set(PROJECT_VERSION [==[@PROJECT_VERSION@]==])
set(BALLTOY_TEXTS_TEMPLATES [==[@BALLTOY_TEXTS_TEMPLATES@]==])
set(BALLTOY_TEXTS_DIR [==[@CMAKE_CURRENT_BINARY_DIR@]==])
set(GZIP [==[@GZIP@]==])
]])
install(CODE "include(\"${CMAKE_CURRENT_BINARY_DIR}/install-texts-values.cmake\")")
install(SCRIPT cmake/install-texts.cmake)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/balltoy.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/balltoy.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME balltoy)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${BALLTOY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "${BALLTOY_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links, as dpkg-shlibdeps finds them, and xmessage,
# which the library starts to show a message.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS x11-utils)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# cpack takes the files' times in the package from SOURCE_DATE_EPOCH.
file(CONFIGURE OUTPUT cpack_time.cmake @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @BALLTOY_SOURCE_DATE_EPOCH@)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_time.cmake)
# The release tarball is what git tracks (the dist target). CPack's source
# package would take the build folders too: under another name its
# configuration is not found, and no package_source target is made.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackSourceConfig-unused.cmake)
file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/CPackSourceConfig.cmake)  # an older configuration's
include(CPack)
add_custom_target(dist COMMAND ${PROJECT_SOURCE_DIR}/scripts/release-tarball.sh ${PROJECT_BINARY_DIR}
  COMMENT "The release tarball of the last commit" VERBATIM)
