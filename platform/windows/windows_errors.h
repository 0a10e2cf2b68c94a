// What DOS would have said for a failed Windows call: the one place where
// Windows error codes become DOS answers.
#pragma once

#include <cstdint>

#include "platform/native/dos_failure.h"

namespace windows {

using namespace native;  // the parts every native program shares

// error: what GetLastError gave.
DosFailure dos_failure(uint32_t error, Transfer transfer);

// What DOS function 59h reports after that failure: a sharing or lock
// violation where Windows says so, else the DOS code itself.
uint16_t extended_dos_error(uint32_t error, uint16_t dos_code);

// The system's own text for an error, on one line.
const char* error_text(uint32_t error);

}  // namespace windows
