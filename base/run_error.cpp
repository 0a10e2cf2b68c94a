// Raising a run-time error: to the one error trap, or to the fatal end.
#include "base/run_error.h"

#include "base/run_state.h"
#include "base/upward.h"

void install_error_trap(ErrorTrap& trap) { base_state.trap = &trap; }
void empty_error_trap() { base_state.trap = nullptr; }

void set_call_site(uint16_t offset) { base_state.call_site = offset; }
uint16_t call_site() { return base_state.call_site; }

void raise_run_error(uint16_t number) {
    if (ErrorTrap* trap = base_state.trap) {
        trap->error = number;
        __builtin_longjmp(trap->jump, 1);
    }
    fatal_end(number);
}
