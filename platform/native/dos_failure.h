// What DOS answers for a failed call of the host system: the shape of the
// answer that each host's error map gives.
#pragma once

#include <cstdint>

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

}  // namespace host
