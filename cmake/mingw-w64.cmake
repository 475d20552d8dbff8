# Cross-builds the host programs for 64-bit Windows with Debian's
# MinGW-w64 (g++-mingw-w64-x86-64-posix: GCC with POSIX threads, which
# <thread> needs). Every runtime is linked in, so each .exe stands alone.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KT_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beside the programs: libgcc, libstdc++ and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# A release is linked without its symbols, as stripping it afterwards
# would cut the checker's table off.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
# A release at -O2, the host build's level: GCC 12 at -O3 warns falsely of
# std::string (its bugs 105651 and 107138), which -Werror makes fatal.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release")
