# Lays out the installable program folder and zips it:
#   Tarnwick/bin/tarnwick with the modules it loads beside it, Tarnwick/Resources/... and the
#   marker Resources/TarnwickBundle.txt (the version), which makes the folder one the
#   self-update may replace.
# Run with -DEXECUTABLE=... -DMODULES=<files> -DRESOURCES=... -DOUT=<folder> -DVERSION=<text> -DZIP=<name>.
foreach(required EXECUTABLE MODULES RESOURCES OUT VERSION ZIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "PackageBundle: ${required} is not set")
  endif()
endforeach()

set(stage ${OUT}/stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/Tarnwick/bin)
file(COPY ${EXECUTABLE} DESTINATION ${stage}/Tarnwick/bin
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY ${MODULES} DESTINATION ${stage}/Tarnwick/bin)
file(COPY ${RESOURCES}/ DESTINATION ${stage}/Tarnwick/Resources)
file(WRITE ${stage}/Tarnwick/Resources/TarnwickBundle.txt "${VERSION}\n")
file(REMOVE ${OUT}/${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${ZIP} --format=zip Tarnwick
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "PackageBundle: the archive could not be written")
endif()
message(STATUS "Packaged ${OUT}/${ZIP}")
