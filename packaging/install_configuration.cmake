# Runs at install time: the service's rules go below the prefix's configuration folder, /etc for
# the prefix /usr (the Debian package, whose staging prefix ends in /usr too) and <prefix>/etc
# for any other, where the service looks for them beside its own folder. file(INSTALL) puts
# DESTDIR in front by itself.
if(CMAKE_INSTALL_PREFIX MATCHES "/usr/?$")
  get_filename_component(rvb_configuration_dir "${CMAKE_INSTALL_PREFIX}/../etc" ABSOLUTE)
else()
  set(rvb_configuration_dir "${CMAKE_INSTALL_PREFIX}/etc")
endif()
file(INSTALL "${rvb_rules_file}"
     DESTINATION "${rvb_configuration_dir}/veltrane-platform-check"
     RENAME compatibility-rules.xml PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
