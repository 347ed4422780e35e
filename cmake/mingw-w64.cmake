# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, for std::thread and std::mutex). The libraries come from
# tools/windows-deps.sh, installed under MINGW_DEPS_PREFIX (by default
# build-win/deps/prefix beside this source tree): only there are headers,
# libraries, pkg-config files and CMake packages looked for, never in the
# machine's own /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT MINGW_DEPS_PREFIX)
  get_filename_component(MINGW_DEPS_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build-win/deps/prefix ABSOLUTE)
endif()
set(MINGW_DEPS_PREFIX ${MINGW_DEPS_PREFIX} CACHE PATH "Where tools/windows-deps.sh installed the libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${MINGW_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the cross libraries' .pc files alone, and their static
# link lines (the libraries are static archives).
set(ENV{PKG_CONFIG_LIBDIR} ${MINGW_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The runtime libraries (libgcc, libstdc++, winpthread) go into each program:
# it runs from wherever it is unzipped, with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The tests and the build's own tools (kwpatch, makemenu) run under Wine,
# in a prefix inside the build folder.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    sh ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine
    CACHE STRING "How a Windows program runs here")
endif()
