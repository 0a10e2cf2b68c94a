# filtmend.exe: the native program for Windows, cross-built with Debian's
# MinGW-w64 compilers, of the POSIX thread model (its C++ run time has the
# std::mutex that GoogleTest needs). Linked statically (libgcc, libstdc++,
# the threads), so that the .exe needs only the DLLs of Windows itself.
# 64-bit (x86-64) unless the including file sets MINGW_TARGET first, as
# cmake/windows-i686-toolchain.cmake does.
if(NOT DEFINED MINGW_TARGET)
    set(MINGW_TARGET x86_64-w64-mingw32)
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TARGET}-g++-posix)
set(CMAKE_ASM_COMPILER ${MINGW_TARGET}-gcc-posix)
set(CMAKE_RC_COMPILER ${MINGW_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(FILTMEND_MACHINE "windows" CACHE STRING "dos, host or windows" FORCE)
