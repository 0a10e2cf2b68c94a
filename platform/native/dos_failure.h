// What DOS answers for a failed call of the host system: the shape of the
// answer that each host's error map gives.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos_errors.h"

namespace native {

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

// Raises a critical error in the modelled DOS, which answers it.
using CriticalRaiser = std::function<void(uint8_t code, Transfer transfer)>;

// What a drive hands DOS for a failure: its error code, 0 for a write cut
// short, or 0 with `ignored` set once the critical error was raised and
// answered "ignore".
inline uint16_t dos_code_for(const DosFailure& f, Transfer transfer, const CriticalRaiser& raise, bool& ignored) {
    ignored = false;
    switch (f.answer) {
    case DosAnswer::error:
        return f.code;
    case DosAnswer::short_write:
        return transfer == Transfer::writing ? 0 : dos_access_denied;
    case DosAnswer::critical:
        raise(f.code, transfer);
        ignored = true;
        return 0;
    }
    return dos_access_denied;
}

}  // namespace native
