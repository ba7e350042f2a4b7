# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threading
# flavour: the win32 flavour of GCC 12 has no std::mutex, which GoogleTest
# needs). Tests run under wine through CMake's emulator setting.
#
# VANTOREL_WINDOWS_STAGE names a prefix holding the Windows builds of the
# libraries found with find_package (GoogleTest, and package files for the
# header-only libraries); scripts/windows.sh prepares it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_OBJDUMP ${triple}-objdump)

find_program(VANTOREL_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# Only the mingw sysroot and the stage are searched for libraries and
# headers: the build machine's /usr/include would shadow mingw's C headers.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} $ENV{VANTOREL_WINDOWS_STAGE} ${VANTOREL_WINDOWS_STAGE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program carries its C and C++ runtime and winpthread, so that it
# imports nothing but DLLs that every Windows has.
# Terminal Server aware: no per-user redirection of the Windows folder or
# the registry on a shared lab server, which the programs do not write to.
# No link time in the header, so that two builds of a commit are identical.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--tsaware -Wl,--no-insert-timestamp")
# Shipped programs carry no symbols (the window program stays far below 1 MB).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
