// The access an open asks of DOS (AL of function 3Dh, compatibility sharing).
#pragma once

#include <stdint.h>

enum class OpenAccess : uint8_t { read = 0, write = 1, read_write = 2 };
