# Runs at install time, after the files are in place. A prefix under /opt is on no search path,
# so the launcher, the menu entry, its icons and the manual pages are linked into
# rvb_link_prefix (/usr/local unless configured otherwise), where the shell, the desktop menus
# and man look. Packages install into /usr or an archive and get no links.
if(NOT CMAKE_INSTALL_PREFIX MATCHES "^/opt/" OR rvb_link_prefix STREQUAL "")
  return()
endif()
foreach(relative IN LISTS rvb_linked_files)
  set(link "$ENV{DESTDIR}${rvb_link_prefix}/${relative}")
  get_filename_component(folder "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  message(STATUS "Linking: ${link}")
  file(CREATE_LINK "${CMAKE_INSTALL_PREFIX}/${relative}" "${link}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
endforeach()
