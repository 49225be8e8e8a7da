# Cross-builds for 64-bit Windows with mingw-w64 (posix threads, for std::thread and friends).
# RVB_WINDOWS_DEPS lists the folders that hold Boost, GoogleTest and Qt built for this target,
# one folder each.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(rvb_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${rvb_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${rvb_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${rvb_mingw_triplet}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RVB_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${rvb_mingw_triplet} ${RVB_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt for Windows runs its code generators (moc, rcc) from the build machine's own Qt of the same
# version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# The compiler's runtime (libstdc++, libgcc, winpthread) is linked as DLLs, as Qt links it: the
# checker, the window library and Qt then share one copy of it, one heap included, and the DLLs
# ship beside the programs.

# Programs made for the build (the id files, the icon) and the tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
