# Packs the Windows build with CPack and checks that the .zip unpacks into one folder holding the
# checker, the id files it reads by default, the sample salesforce file, the launcher, the service
# and its rules, and nothing else.
# Takes CPACK_COMMAND, CPACK_CONFIG, OUTPUT_DIR and FOLDER (the folder the .zip should unpack to).
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(COMMAND ${CPACK_COMMAND} --config ${CPACK_CONFIG} -B ${OUTPUT_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status}):\n${output}")
endif()

file(GLOB archives ${OUTPUT_DIR}/*.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .zip in ${OUTPUT_DIR}, found: ${archives}")
endif()
get_filename_component(archive_name ${archives} NAME)
if(NOT archive_name STREQUAL "${FOLDER}.zip")
  message(FATAL_ERROR "the archive is ${archive_name}, not ${FOLDER}.zip")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archives}
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${archives}: ${errors}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  # Folders are listed as entries of their own; only the files count.
  if(entry AND NOT entry MATCHES "/$")
    list(APPEND files ${entry})
  endif()
endforeach()
list(SORT files)
set(expected ${FOLDER}/Rvb_Check.exe ${FOLDER}/compatibility-rules.xml ${FOLDER}/pciids.xml
             ${FOLDER}/sfdc.xml ${FOLDER}/usbids.xml ${FOLDER}/veltrane-compatibility-server.exe
             ${FOLDER}/veltrane-platform-check.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the archive holds:\n  ${files}\nexpected:\n  ${expected}")
endif()
