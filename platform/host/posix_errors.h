// What DOS would have said for a failed POSIX call: the one place where
// host errors become DOS answers.
#pragma once

#include <cstdint>

#include "platform/dos_errors.h"

namespace host {

enum class DosAnswer : uint8_t {
    error,        // the call fails with a DOS error code
    short_write,  // a write that stops early without an error (a full disk)
    critical,     // DOS raises a critical error (INT 24h) with this code
};

struct DosFailure {
    DosAnswer answer;
    uint8_t code;  // the DOS error code, or the critical error's code (DI low byte)
    bool operator==(const DosFailure&) const = default;
};

enum class Transfer : uint8_t { reading, writing };

DosFailure dos_failure(int posix_error, Transfer transfer);

}  // namespace host
