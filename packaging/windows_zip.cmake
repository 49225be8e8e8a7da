# The Windows program as a .zip that unpacks into one folder: the checker, the id files it reads
# by default, the sample salesforce file, the launcher and the bundled service with its rules.
# `cpack` in build-windows/ writes it; the installer holds the same files.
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

# The launcher the Start menu starts, the service that judges its runs and the service's rules,
# a file an admin may replace.
install(TARGETS launcher compatibility_server RUNTIME DESTINATION .)
install(FILES ${RVB_DEFAULT_RULES_FILE} DESTINATION .)

include(windows_installer.cmake)
