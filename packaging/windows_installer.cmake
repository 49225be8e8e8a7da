# The Windows installer: an MSI that wixl (msitools) writes from the files the rules above
# install, so that it holds what the .zip holds. Per machine into Program Files\Veltrane Platform
# Check, with a Start-menu shortcut and an uninstall entry; a newer one replaces an older one.
# Signed, with the programs in it, when the build is given a certificate and its key. The
# shortcut's icon is the programs' own (RVB_WINDOWS_ICON).
set(RVB_SIGNING_CERTIFICATE "" CACHE FILEPATH
    "PEM certificate (with its chain) that signs the Windows programs and the installer")
set(RVB_SIGNING_KEY "" CACHE FILEPATH "PEM private key of RVB_SIGNING_CERTIFICATE")
find_program(RVB_WIXL wixl REQUIRED)
find_program(RVB_MSIBUILD msibuild REQUIRED)
if(RVB_SIGNING_CERTIFICATE OR RVB_SIGNING_KEY)
  if(NOT EXISTS "${RVB_SIGNING_CERTIFICATE}" OR NOT EXISTS "${RVB_SIGNING_KEY}")
    message(FATAL_ERROR "Signing needs both RVB_SIGNING_CERTIFICATE and RVB_SIGNING_KEY")
  endif()
  find_program(RVB_OSSLSIGNCODE osslsigncode REQUIRED)
endif()

set(RVB_INSTALLER_FILE ${PROJECT_BINARY_DIR}/${RVB_PACKAGE_NAME}-${PROJECT_VERSION}-x64.msi CACHE INTERNAL
    "")
set(rvb_installer_arguments
    -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/installer-stage
    -DWIXL=${RVB_WIXL} -DMSIBUILD=${RVB_MSIBUILD}
    -DICON=${RVB_WINDOWS_ICON} -DOSSLSIGNCODE=${RVB_OSSLSIGNCODE}
    -DCERTIFICATE=${RVB_SIGNING_CERTIFICATE} -DKEY=${RVB_SIGNING_KEY}
    -DMANUFACTURER=${CPACK_PACKAGE_VENDOR})
set(rvb_installer_script ${CMAKE_CURRENT_SOURCE_DIR}/windows_installer_build.cmake)
# For the tests, which write more installers from the same build: the command, to which they add
# their own settings and then "-P" with the script.
set(RVB_INSTALLER_COMMAND ${CMAKE_COMMAND} ${rvb_installer_arguments} CACHE INTERNAL "")
set(RVB_INSTALLER_SCRIPT ${rvb_installer_script} CACHE INTERNAL "")
add_custom_command(OUTPUT ${RVB_INSTALLER_FILE}
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DOUTPUT=${RVB_INSTALLER_FILE}
          ${rvb_installer_arguments} -P ${rvb_installer_script}
  DEPENDS Rvb_Check Gui Rvb_Verdict Rvb_Notice launcher compatibility_server rvb_id_files
          ${RVB_DEFAULT_RULES_FILE} ${PROJECT_SOURCE_DIR}/data/sfdc.xml rvb_windows_icon
          ${RVB_WINDOWS_ICON}
          windows_installer_build.cmake windows_installer.wxs.in
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Writing the installer ${RVB_PACKAGE_NAME}-${PROJECT_VERSION}-x64.msi"
  VERBATIM)
add_custom_target(rvb_installer ALL DEPENDS ${RVB_INSTALLER_FILE})
