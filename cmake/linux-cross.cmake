# The native program for another processor's Linux, cross-built by clang
# for FILTMEND_TARGET (a GNU triple) on Debian's cross libraries, which lie
# in /usr/TRIPLE (libstdc++-12-dev-ARCH-cross and the C library's), and
# linked by that triple's binutils. Its programs run under qemu-user, with
# those libraries as the root of their absolute paths.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${FILTMEND_TARGET})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${FILTMEND_TARGET})
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_ASM_COMPILER_TARGET ${FILTMEND_TARGET})
set(CMAKE_FIND_ROOT_PATH /usr/${FILTMEND_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# term.h is the same for every processor: the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${FILTMEND_TARGET})
# terminfo is opened by its soname when a terminal is there, and the cross
# libraries hold no terminfo: Debian's ncurses 6 has this soname on every
# processor.
set(FILTMEND_TINFO_SONAME libtinfo.so.6)
