# Debian's hardening flags for the Linux program and its package, as
# dpkg-buildflags gives them with every hardening feature on, for the
# architecture the compiler builds for (a cross compiler's own, e.g. arm64).
# BALLTOY_DEB_HOST_ARCH names that architecture where the compiler cannot.

if(NOT BALLTOY_DEB_HOST_ARCH)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-architecture -t ${triplet} -q DEB_HOST_ARCH
    OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(BALLTOY_DEB_HOST_ARCH ${arch} CACHE STRING "The Debian architecture the hardening flags are for")
endif()

set(hardening_flags)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${BALLTOY_DEB_HOST_ARCH}
            DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(hardening_${kind} ${flags})
endforeach()

# Debian 12's dpkg-buildflags knows neither stack clash protection nor the
# control-flow marks (its successors add them as "stackclash" and "branch"):
# the same flags here, where the compiler takes them. The control-flow mark
# is only compiled in: Debian 12's C start files lack it, so the linker
# drops it, and forcing it on at link time would mark a program that is not.
include(CheckCXXCompilerFlag)
set(branch_protection -fcf-protection)
if(BALLTOY_DEB_HOST_ARCH STREQUAL arm64)
  set(branch_protection -mbranch-protection=standard)
endif()
foreach(flag -fstack-clash-protection ${branch_protection})
  string(MAKE_C_IDENTIFIER "takes${flag}" takes)
  check_cxx_compiler_flag(${flag} ${takes})
  if(${takes} AND NOT flag IN_LIST hardening_CXXFLAGS)
    list(APPEND hardening_CXXFLAGS ${flag})
  endif()
endforeach()

# dpkg-buildflags maps the folder it runs in to "."; the packages must come
# out the same from sources and build folders of any names, so both get a
# fixed name (the build folder's last: the later map wins, and it may lie
# inside the sources).
list(FILTER hardening_CXXFLAGS EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
list(APPEND hardening_CXXFLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# Flags the caller gives already are not given twice (dpkg-buildpackage
# exports dpkg-buildflags' own, the same hardening among them).
separate_arguments(given UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
if(given)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    list(REMOVE_ITEM hardening_${kind} ${given})
  endforeach()
endif()

# Before every flag of the project's own, so that -ffp-contract=off and the
# build type's flags come after dpkg-buildflags' -O2.
list(JOIN hardening_CPPFLAGS " " cppflags)
list(JOIN hardening_CXXFLAGS " " cxxflags)
list(JOIN hardening_LDFLAGS " " ldflags)
string(PREPEND CMAKE_CXX_FLAGS "${cppflags} ${cxxflags} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${ldflags} ")

# Named on the command line as well, though Debian's compiler makes them by
# default, so that a build log shows them.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
