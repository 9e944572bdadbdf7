# Makes the Windows installer ${OUT} of the installed program, as the zip
# holds it: `cmake --install` of ${BUILD} into a stage, packed by ${MAKENSIS}
# with ${SCRIPT} (packaging/windows/installer.nsi.in, filled in).
set(stage ${BUILD}/installer-stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT})
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DSTAGE=${stage} -DOUTFILE=${OUT} ${SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
