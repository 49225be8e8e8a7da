# Writes the Windows installer: installs the build into STAGE, signs its programs when given a
# CERTIFICATE and KEY, writes a .wxs that lists every installed file, has wixl (WIXL) make the MSI
# OUTPUT of version VERSION from it, and signs that too. Takes BUILD_DIR, STAGE, WIXL, ICON,
# MSIBUILD, MANUFACTURER, VERSION, OUTPUT and optionally OSSLSIGNCODE, CERTIFICATE, KEY.

# Fixed for the product's life: Windows Installer knows an older version by it.
set(upgrade_code 6F0C3A52-8E1B-4D2A-9A57-3C1E0B9D7F41)
# Component codes are derived from the file's name, so that every version names a file alike.
set(component_namespace 2B7E9C14-5D3F-4A86-B0E2-91C4D6A8F35E)

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)

function(sign file)
  if(NOT CERTIFICATE)
    return()
  endif()
  execute_process(COMMAND ${OSSLSIGNCODE} sign -certs ${CERTIFICATE} -key ${KEY}
                          -n "Veltrane Platform Check" -h sha256 -in ${file} -out ${file}.signed
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${file}.signed ${file})
endfunction()

# wixl takes only paths relative to the folder it works in: the one that holds the stage.
get_filename_component(work ${STAGE} DIRECTORY)
get_filename_component(stage_name ${STAGE} NAME)
file(COPY_FILE ${ICON} ${STAGE}.ico)
set(ICON ${stage_name}.ico)
set(COMPONENT_REFERENCES "")
set(number 0)
list(SORT installed)
# The program folder's own files, then one Directory element per folder in it (Qt's plugins).
set(folders "")
set(components_of_ "")
foreach(file IN LISTS installed)
  file(RELATIVE_PATH name ${STAGE} ${file})
  get_filename_component(folder ${name} DIRECTORY)
  get_filename_component(file_name ${name} NAME)
  if(folder MATCHES "/")
    message(FATAL_ERROR "the installer lays out one level of folders, but ${name} is deeper")
  endif()
  if(name MATCHES "\\.(exe|dll)$")
    sign(${file})
  endif()
  string(UUID guid NAMESPACE ${component_namespace} NAME ${name} TYPE SHA1 UPPER)
  # The rules are an admin's to replace: a reinstall or repair leaves the file that is there.
  if(name STREQUAL "compatibility-rules.xml")
    set(rules_component File${number})
  endif()
  list(APPEND folders ${folder})
  string(APPEND components_of_${folder}
         "          <Component Id=\"File${number}\" Guid=\"${guid}\" Win64=\"yes\">\n"
         "            <File Id=\"File${number}\" Name=\"${file_name}\""
         " Source=\"${stage_name}/${name}\" KeyPath=\"yes\"/>\n"
         "          </Component>\n")
  string(APPEND COMPONENT_REFERENCES "      <ComponentRef Id=\"File${number}\"/>\n")
  math(EXPR number "${number} + 1")
endforeach()
list(REMOVE_DUPLICATES folders)
set(FILE_COMPONENTS "${components_of_}")
foreach(folder IN LISTS folders)
  string(APPEND FILE_COMPONENTS "          <Directory Id=\"Folder_${folder}\" Name=\"${folder}\">\n"
         "${components_of_${folder}}" "          </Directory>\n")
endforeach()
string(UUID SHORTCUT_GUID NAMESPACE ${component_namespace} NAME "Start menu shortcut" TYPE SHA1
       UPPER)
set(UPGRADE_CODE ${upgrade_code})
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows_installer.wxs.in ${STAGE}.wxs @ONLY)

execute_process(COMMAND ${WIXL} -a x64 -o ${OUTPUT} ${stage_name}.wxs WORKING_DIRECTORY ${work}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl could not write ${OUTPUT}:\n${errors}")
endif()
# wixl writes no NeverOverwrite; the attribute (128) goes in beside the 64-bit one (256).
execute_process(COMMAND ${MSIBUILD} ${OUTPUT} -q
                        "UPDATE `Component` SET `Attributes` = 384 WHERE `Component` = '${rules_component}'"
                COMMAND_ERROR_IS_FATAL ANY)
sign(${OUTPUT})
