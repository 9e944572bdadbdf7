# Packages that come out the same, byte for byte, from the same sources: the
# times in them are when the sources last changed (SOURCE_DATE_EPOCH, unless
# the caller gives one), not when they were built.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(BALLTOY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/source-date-epoch.sh
    OUTPUT_VARIABLE BALLTOY_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # Each commit moves that time: a build after one configures again.
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
    OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_in_git ERROR_QUIET)
  if(NOT not_in_git AND EXISTS "${head_log}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
  endif()
endif()
