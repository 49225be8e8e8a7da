# The Windows programs as a .zip that unpacks into one folder that holds everything a run needs:
# the checker, the window library, the verdict and notice programs, the launcher, the bundled
# service with its rules, the DLLs they need (Qt and the compiler's runtime) with Qt's platform
# plugin and style, the id files the checker reads by default and the sample salesforce file.
# `cpack` in build-windows/ writes it; the installer holds the same files.
find_package(Qt6 REQUIRED COMPONENTS Widgets Xml)
include(${PROJECT_SOURCE_DIR}/cmake/RvbWindowsDlls.cmake)
install(TARGETS Rvb_Check Rvb_Verdict Rvb_Notice Gui RUNTIME DESTINATION . LIBRARY DESTINATION .
        ARCHIVE EXCLUDE_FROM_ALL)
install(FILES ${rvb_windows_runtime_dlls} ${rvb_windows_qt_dlls} DESTINATION .)
install(FILES ${rvb_windows_qt_platform_plugin} DESTINATION platforms)
install(FILES ${rvb_windows_qt_style_plugin} DESTINATION styles)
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
