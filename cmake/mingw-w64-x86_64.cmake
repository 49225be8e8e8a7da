# Cross-builds for 64-bit Windows with mingw-w64 (posix threads, for std::thread and friends).
# RVB_WINDOWS_DEPS names the folder that holds Boost and GoogleTest built for this target.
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

# The compiler's own runtime goes into every program, so that a program runs from its folder
# alone, under Wine as on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs made for the build (the id files) and the tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
