# rvb_add_windows_resources(<target> KIND <program|library> DESCRIPTION <text>
#                           INTERNAL_NAME <name> ORIGINAL_NAME <file name>)
# Gives a Windows program or library the project's resources: the window's icon, a manifest and
# the version resource. A library's manifest is its own (resource 2); the process takes its DPI
# awareness from the program's.
set(RVB_COMPANY_NAME "Quillon System Incorporated")
set(RVB_PRODUCT_NAME "Veltrane Platform Check")
set(RVB_COPYRIGHT "Copyright (C) 2026 Quillon System Incorporated")
# Written by the icon writer (tools/icon_writer) from the window's own pictures.
set(RVB_WINDOWS_ICON ${PROJECT_BINARY_DIR}/Rvb_Check.ico)

function(rvb_add_windows_resources target)
  cmake_parse_arguments(ARG "" "KIND;DESCRIPTION;INTERNAL_NAME;ORIGINAL_NAME" "" ${ARGN})
  if(ARG_KIND STREQUAL "program")
    set(rvb_file_type VFT_APP)
    set(rvb_manifest_id 1)
  elseif(ARG_KIND STREQUAL "library")
    set(rvb_file_type VFT_DLL)
    set(rvb_manifest_id 2)
  else()
    message(FATAL_ERROR "rvb_add_windows_resources(${target}): KIND must be program or library")
  endif()
  # The file version as a version block gives it ("3, 0, 0, 0").
  string(REPLACE "." ", " rvb_comma_version ${PROJECT_VERSION})
  set(rvb_file_description ${ARG_DESCRIPTION})
  set(rvb_internal_name ${ARG_INTERNAL_NAME})
  set(rvb_original_name ${ARG_ORIGINAL_NAME})
  set(rvb_manifest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows.manifest.in ${rvb_manifest_file} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_resources.rc.in ${resources} @ONLY)
  target_sources(${target} PRIVATE ${resources})
  set_source_files_properties(${resources} PROPERTIES
    OBJECT_DEPENDS "${RVB_WINDOWS_ICON};${rvb_manifest_file}")
  add_dependencies(${target} rvb_windows_icon)
endfunction()
