# The page's words (web/page/words/LANG.json, one table a language):
#   page_words(DIR DEFAULT)
# writes each table beside the page as words-LANG.json, its @VARIABLE@s
# filled (the toy's name, BALLTOY_TITLE); sets WORD_<key> to each of the
# DEFAULT language's words, made safe for HTML, for the page's text as it
# is first shown (index.html.in names them), and WORD_TEXT_<key> to them as
# they are; BALLTOY_WEB_LANGUAGE_OPTIONS
# to the language switch's options, one for each table, in its own
# language's name; and BALLTOY_WEB_WORDS to the tables written. Adding a
# language is adding a table.
function(page_words dir default)
  file(GLOB tables ${dir}/*.json)
  list(SORT tables)
  set(options "")
  set(written "")
  foreach(table IN LISTS tables)
    get_filename_component(language ${table} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/words-${language}.json)
    configure_file(${table} ${out} @ONLY)
    list(APPEND written ${out})
    file(READ ${out} json)
    string(JSON name GET "${json}" language)
    string(APPEND options "<option value=\"${language}\">${name}</option>")
    if(language STREQUAL default)
      string(JSON count LENGTH "${json}")
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON key MEMBER "${json}" ${i})
        string(JSON text GET "${json}" ${key})
        string(REPLACE "." "_" name ${key})
        set(WORD_TEXT_${name} "${text}" PARENT_SCOPE)
        foreach(pair "&;&amp;" "<;&lt;" ">;&gt;" "\";&quot;")
          list(GET pair 0 from)
          list(GET pair 1 to)
          string(REPLACE "${from}" "${to}" text "${text}")
        endforeach()
        set(WORD_${name} "${text}" PARENT_SCOPE)
      endforeach()
    endif()
  endforeach()
  set(BALLTOY_WEB_LANGUAGE_OPTIONS "${options}" PARENT_SCOPE)
  set(BALLTOY_WEB_WORDS ${written} PARENT_SCOPE)
endfunction()
