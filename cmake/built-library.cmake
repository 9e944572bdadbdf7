# The graphics library as scripts/build-windows.sh or scripts/build-web.sh
# builds and installs it, for the cross-builds.

# built_library(): the library, found through CMAKE_FIND_ROOT_PATH, as the
# target `allegro` (callers add what their platform needs to it), and its
# licence from its source, installed beside it, in ALLEGRO_LICENSE_TEXT.
function(built_library)
  find_path(ALLEGRO_INCLUDE_DIR allegro.h REQUIRED)
  find_library(ALLEGRO_LIBRARY alleg REQUIRED)
  add_library(allegro STATIC IMPORTED)
  set_target_properties(allegro PROPERTIES IMPORTED_LOCATION ${ALLEGRO_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ALLEGRO_INCLUDE_DIR})
  read_notice(ALLEGRO_LICENSE license.txt ${ALLEGRO_INCLUDE_DIR}/../share/doc/allegro)
  set(ALLEGRO_LICENSE_TEXT "${ALLEGRO_LICENSE_TEXT}" PARENT_SCOPE)
endfunction()

# read_notice(VAR NAME FOLDER): the file NAME in FOLDER on this machine
# (not under the find root) cached as VAR, its text in VAR_TEXT.
function(read_notice var name folder)
  find_file(${var} ${name} PATHS ${folder} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(READ ${${var}} text)
  set(${var}_TEXT "${text}" PARENT_SCOPE)
endfunction()
