# A big-endian Linux: IBM Z.
set(FILTMEND_TARGET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
