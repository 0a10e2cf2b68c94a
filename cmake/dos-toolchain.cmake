# The DOS program: 16-bit real-mode code from the host g++ (g++-multilib),
# freestanding, linked by GNU ld into a .COM.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(DOS_FLAGS "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie \
-nostdlib -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics \
-fno-stack-protector -fno-builtin -mno-red-zone")
set(CMAKE_CXX_FLAGS_INIT "${DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(FILTMEND_MACHINE "dos" CACHE STRING "dos or host" FORCE)
