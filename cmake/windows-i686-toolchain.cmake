# filtmend.exe for 32-bit Windows (i686), with MinGW-w64's i686 compilers;
# otherwise as the 64-bit build.
set(MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/windows-toolchain.cmake)
