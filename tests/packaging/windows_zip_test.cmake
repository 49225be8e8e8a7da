# Packs the Windows build with CPack and checks that the .zip unpacks into one folder holding the
# programs, the window library, the launcher, the service and its rules, the DLLs they need with
# Qt's two plugins, the id files the checker reads by default and the sample salesforce file, and
# nothing else.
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
set(expected
  Gui.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Xml.dll Rvb_Check.exe Rvb_Notice.exe
  Rvb_Verdict.exe compatibility-rules.xml libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll
  pciids.xml platforms/qwindows.dll sfdc.xml styles/qwindowsvistastyle.dll usbids.xml
  veltrane-compatibility-server.exe veltrane-platform-check.exe)
list(TRANSFORM expected PREPEND ${FOLDER}/)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the archive holds:\n  ${files}\nexpected:\n  ${expected}")
endif()
