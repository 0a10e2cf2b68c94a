# A 64-bit ARM Linux.
set(FILTMEND_TARGET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
