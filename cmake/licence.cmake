# The licence, read once: its copyright line and its terms go into the
# Debian package's copyright file and the Windows exe's version details.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE BALLTOY_LICENSE)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$" found "${BALLTOY_LICENSE}")
set(BALLTOY_COPYRIGHT "${CMAKE_MATCH_1}")
set(BALLTOY_LICENSE_TERMS "${CMAKE_MATCH_2}")
