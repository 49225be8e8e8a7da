# The Windows program as a .zip that unpacks into one folder: the checker, the id files it reads
# by default and the sample salesforce file. `cpack` in build-windows/ writes it.
install(TARGETS Rvb_Check RUNTIME DESTINATION .)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pciids.xml
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/usbids.xml
              ${PROJECT_SOURCE_DIR}/data/sfdc.xml
        DESTINATION .)

set(CPACK_PACKAGE_NAME ${RVB_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillon System Incorporated")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
