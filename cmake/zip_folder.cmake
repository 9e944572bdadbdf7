# Packs the installed program (Windows, web) as ${OUT}/${NAME}.zip, one folder
# ${NAME}: its files in byte order of their names, each with the time ${TIME}
# (seconds since 1970) and no extra fields (owner, times in other forms).
set(stage ${BUILD}/zip-stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${NAME}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
execute_process(COMMAND touch -d @${TIME} ${files} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT}/${NAME}.zip)
# zip writes the local time of each file's time: in UTC here, whatever the build's zone.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q ${OUT}/${NAME}.zip ${files}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
