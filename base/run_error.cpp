// Raising a run-time error: to the one error trap, or to the fatal end.
#include "base/run_error.h"

#include "base/run_state.h"
#include "base/upward.h"
#include "platform/pc.h"

uint16_t call_trapped(void (*body)(void*), void* context) {
    base_state.trapped = true;
    base_state.trapped_error = 0;
    bool returned = pc::call_escapable(body, context);
    base_state.trapped = false;
    return returned ? 0 : base_state.trapped_error;
}

void set_call_site(uint16_t offset) { base_state.call_site = offset; }
uint16_t call_site() { return base_state.call_site; }

void raise_run_error(uint16_t number) {
    if (base_state.trapped) {
        base_state.trapped_error = number;
        pc::escape();
    }
    fatal_end(number);
}
