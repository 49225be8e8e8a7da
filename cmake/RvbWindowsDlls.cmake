# The DLLs a Windows run needs beside its programs, after find_package(Qt6): the compiler's
# runtime, the window library's Qt and the two plugins Qt loads from the program folder.
set(rvb_windows_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${dll}")
  endif()
  file(REAL_PATH ${path} path)
  list(APPEND rvb_windows_runtime_dlls ${path})
endforeach()
set(rvb_windows_qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui>
    $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Xml>)
set(rvb_windows_qt_platform_plugin $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(rvb_windows_qt_style_plugin $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
