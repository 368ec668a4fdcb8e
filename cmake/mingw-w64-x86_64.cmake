# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# which std::thread and std::mutex need).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTARVIK_QT_PREFIX=/path/to/the/cross/qt
#
# TARVIK_QT_PREFIX (or the environment variable of that name) is the Qt that
# scripts/build-qt-mingw.sh installs; without it only the library and its
# tests can be built (-DTARVIK_BUILD_GUI=OFF). Its CMake files run the Linux
# moc, uic and rcc it was built with.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVIK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVIK_MINGW_TRIPLE}-windres)

if(NOT TARVIK_QT_PREFIX AND DEFINED ENV{TARVIK_QT_PREFIX})
  set(TARVIK_QT_PREFIX $ENV{TARVIK_QT_PREFIX})
endif()
# try_compile projects see the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVIK_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVIK_MINGW_TRIPLE})
if(TARVIK_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TARVIK_QT_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${TARVIK_QT_PREFIX})
endif()
# Programs (python3, the test server) are the build machine's; headers,
# libraries and packages only the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run under wine (scripts/wine-run.sh) when CTest starts them.
get_filename_component(_tarvik_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_tarvik_source_dir}/scripts/wine-run.sh)
if(TARVIK_QT_PREFIX)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --qt ${TARVIK_QT_PREFIX})
endif()
