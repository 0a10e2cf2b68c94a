# The DOS program: 16-bit real-mode code from the host g++ (g++-multilib),
# freestanding, linked by GNU ld into a .COM. Arguments go in registers
# (-mregparm=3, as the assembly of platform/dos expects) and no frame
# pointer is kept: both make the 32-bit code noticeably smaller.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(DOS_FLAGS "-m16 -march=i386 -Oz -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie \
-nostdlib -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics \
-fno-stack-protector -fno-builtin -mno-red-zone -ffunction-sections -fdata-sections \
-mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer")
set(CMAKE_CXX_FLAGS_INIT "${DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -DNDEBUG")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none")
set(FILTMEND_MACHINE "dos" CACHE STRING "dos or host" FORCE)
