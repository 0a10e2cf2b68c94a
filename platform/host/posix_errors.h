// What DOS would have said for a failed POSIX call: the one place where
// host errors become DOS answers.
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

// Critical error codes of INT 24h.
constexpr uint8_t critical_write_protect = 0x00;
constexpr uint8_t critical_not_ready = 0x02;
constexpr uint8_t critical_write_fault = 0x0A;
constexpr uint8_t critical_read_fault = 0x0B;

DosFailure dos_failure(int posix_error, Transfer transfer);

}  // namespace host
