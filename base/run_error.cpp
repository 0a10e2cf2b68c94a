// Raising a run-time error: to the one error trap, or to the fatal end.
#include "base/run_error.h"

namespace {

ErrorTrap* installed_trap;
uint16_t site;
FatalEnd fatal_end;

}  // namespace

void install_error_trap(ErrorTrap& trap) { installed_trap = &trap; }
void empty_error_trap() { installed_trap = nullptr; }

void set_call_site(uint16_t offset) { site = offset; }
uint16_t call_site() { return site; }

void set_fatal_end(FatalEnd end) { fatal_end = end; }

void raise_run_error(uint16_t number) {
    if (ErrorTrap* trap = installed_trap) {
        trap->error = number;
        __builtin_longjmp(trap->jump, 1);
    }
    // The frame sets its end before anything can raise.
    fatal_end(number);
    __builtin_unreachable();
}
