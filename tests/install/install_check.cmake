# Installs into a scratch prefix and builds the Debian package, then checks
# both hold the same files, laid out as Debian lays out a game, with the
# paths filled in for where they were installed; that an install is removed
# whole through its manifest; that the package passes lintian with no error,
# no warning and no hardening tag, and a hardened build's package blhc and
# hardening-check; and that its desktop entry, AppStream metainfo, manual
# page and changelog pass their own tools. Leaves the package unpacked in
# ${WORK}/unpacked for the tests that run what it holds.
cmake_minimum_required(VERSION 3.18)
set(expected games/balltoy share/games/balltoy/ramka.bmp share/games/balltoy/0605015.bmp
             share/icons/hicolor/32x32/apps/balltoy.png share/pixmaps/balltoy.xpm
             share/applications/balltoy.desktop share/metainfo/${APPSTREAM_ID}.metainfo.xml
             share/man/man6/balltoy.6.gz share/doc/balltoy/copyright share/doc/balltoy/changelog.gz)

function(check command)
  execute_process(COMMAND ${command} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " arguments)
    message(FATAL_ERROR "${command} ${arguments}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Every file under `root`, relative to it.
function(files_under root var)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT found)
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# The entry starts the program where it was installed, and the manual page
# names the pictures' folder, for the prefix the files were installed under.
function(check_paths root prefix)
  set(entry ${root}${prefix}/share/applications/balltoy.desktop)
  check(desktop-file-validate ${entry})
  if(out)
    message(FATAL_ERROR "desktop-file-validate ${entry}: ${out}")
  endif()
  file(READ ${entry} text)
  if(NOT text MATCHES "\nExec=${prefix}/games/balltoy\n")
    message(FATAL_ERROR "the entry must start ${prefix}/games/balltoy:\n${text}")
  endif()
  check(gzip -dc ${root}${prefix}/share/man/man6/balltoy.6.gz)
  if(NOT out MATCHES "\n\\.It Pa ${prefix}/share/games/balltoy\n")
    message(FATAL_ERROR "the manual page must name ${prefix}/share/games/balltoy:\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
check(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
files_under(${prefix} installed)
foreach(f ${expected})
  if(NOT f IN_LIST installed)
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
check_paths("" ${prefix})

# Uninstalled as the README says, through the install's manifest, from a
# prefix of its own (with a space in its name): no file is left.
set(uninstalled "${WORK}/uninstalled prefix")
check(${CMAKE_COMMAND} --install ${BUILD} --prefix ${uninstalled})
check(sh -c "xargs -d '\\n' rm < \"$1\"" sh ${BUILD}/install_manifest.txt)
files_under(${uninstalled} left)
if(left)
  message(FATAL_ERROR "left after the uninstall: ${left}")
endif()

# A hardened build's package is built as a maintainer builds it: in a folder
# of its own, its log verbose, so that blhc can read which flags each
# compile and link took. (blhc reads logs of dpkg-buildpackage, whose header
# names the architecture.)
set(package_build ${BUILD})
if(HARDENED)
  set(package_build ${WORK}/build)
  check(${CMAKE_COMMAND} -S ${SOURCE} -B ${package_build} -DBALLTOY_TESTS=OFF
        -DCMAKE_CXX_COMPILER=${CXX} "-DBALLTOY_MAINTAINER=${MAINTAINER}")
  load_cache(${package_build} READ_WITH_PREFIX package_ BALLTOY_DEB_HOST_ARCH)
  set(log "dpkg-buildpackage: info: host architecture ${package_BALLTOY_DEB_HOST_ARCH}\n")
  check(${CMAKE_COMMAND} --build ${package_build} --target balltoy --verbose)
  file(WRITE ${WORK}/build.log "${log}${out}")
endif()
check(${CMAKE_CPACK_COMMAND} -G DEB --config ${package_build}/CPackConfig.cmake -B ${WORK}/package)
file(GLOB deb ${WORK}/package/*.deb)
check(dpkg-deb -x ${deb} ${WORK}/unpacked)
files_under(${WORK}/unpacked/usr packaged)
if(NOT packaged STREQUAL installed)
  message(FATAL_ERROR "the package holds other files than the install:\n${packaged}\n${installed}")
endif()
check_paths(${WORK}/unpacked /usr)

# Debian's own checks: an error or a warning fails, and for a hardened
# build any hardening tag too (some are only information), but the one
# that says the program makes no call fortify can check (docs/linux.md).
check(lintian --fail-on error,warning --display-info ${deb})
if(HARDENED)
  string(REGEX REPLACE "[^\n]*hardening-no-fortify-functions[^\n]*" "" tags "${out}")
  if(tags MATCHES "[^\n]*hardening-[^\n]*")
    message(FATAL_ERROR "lintian: ${CMAKE_MATCH_0}")
  endif()
  check(blhc --all ${WORK}/build.log)
  if(out)
    message(FATAL_ERROR "blhc: ${out}")
  endif()
  # Debian 12's blhc knows neither of these.
  check(dpkg-deb -f ${deb} Architecture)
  string(STRIP "${out}" arch)
  set(branch_protection -fcf-protection)
  set(branch_note "x86 feature: IBT, SHSTK")
  if(arch STREQUAL arm64)
    set(branch_protection -mbranch-protection=standard)
    set(branch_note "AArch64 feature: BTI, PAC")
  endif()
  file(STRINGS ${WORK}/build.log compiles REGEX " -c ")
  file(GLOB_RECURSE objects ${package_build}/CMakeFiles/*.o)
  if(NOT compiles OR NOT objects)
    message(FATAL_ERROR "no compile in the package's build log, or no object in ${package_build}")
  endif()
  foreach(line ${compiles})
    foreach(flag -fstack-clash-protection ${branch_protection})
      if(NOT line MATCHES " ${flag} ")
        message(FATAL_ERROR "compiled without ${flag}: ${line}")
      endif()
    endforeach()
  endforeach()
  # The program's own code carries the control-flow marks, though the linker
  # drops them from the program: Debian 12's C start files lack them.
  foreach(object ${objects})
    check(readelf -n ${object})
    if(NOT out MATCHES "${branch_note}")
      message(FATAL_ERROR "${object} has no ${branch_note}:\n${out}")
    endif()
  endforeach()
  # Every line of hardening-check but two the README explains: fortify, as
  # no call of the program's has a size the compiler knows; the control-flow
  # mark, for the start files.
  check(hardening-check --nofortify --nocfprotection ${WORK}/unpacked/usr/games/balltoy)
endif()

# The dependencies come from the binary, and xmessage from its own package.
check(dpkg-deb -f ${deb} Depends)
foreach(package libc6 liballegro4.4 x11-utils)
  if(NOT out MATCHES "(^|, )${package}( |,|\n|$)")
    message(FATAL_ERROR "the package must depend on ${package}: ${out}")
  endif()
endforeach()

set(share ${WORK}/unpacked/usr/share)
check(appstreamcli validate --no-net ${share}/metainfo/${APPSTREAM_ID}.metainfo.xml)
# Every message about the page, to the base system's style (a system named in
# .Os, for one); mandoc's notes on this machine's own database are no fault of it.
check(mandoc -T lint -W base ${share}/man/man6/balltoy.6.gz)
if(out MATCHES "balltoy\\.6\\.gz:")
  message(FATAL_ERROR "mandoc: ${out}")
endif()

# The changelog's newest entry is the version packaged.
check(dpkg-deb -f ${deb} Version)
string(STRIP "${out}" version)
check(gzip -dc ${share}/doc/balltoy/changelog.gz)
file(WRITE ${WORK}/changelog "${out}")
check(dpkg-parsechangelog -l ${WORK}/changelog -S Version)
string(STRIP "${out}" logged)
if(NOT logged STREQUAL version)
  message(FATAL_ERROR "the changelog's newest entry is ${logged}, the package ${version}")
endif()
