# The Debian copyright file, from packaging/linux/copyright.in and the
# licence (cmake/licence.cmake): the CPack package's
# (cmake/debian-package.cmake) and the source package's, which must be the
# same file (scripts/build-debian-source.sh runs this one as a script):
#   cmake -DOUTPUT=FILE -P cmake/debian-copyright.cmake
function(balltoy_debian_copyright output)
  # The licence's terms as a field: indented, a blank line as " .".
  string(STRIP "${BALLTOY_LICENSE_TERMS}" terms)
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " BALLTOY_LICENSE_TERMS " ${terms}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/linux/copyright.in ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include(${CMAKE_CURRENT_LIST_DIR}/licence.cmake)
  balltoy_debian_copyright(${OUTPUT})
endif()
