// Where standard input and output go, found at start, and what the
// characters written now are.
#include "console/routing.h"

#include "console/run_state.h"
#include "platform/services.h"

namespace {

Routing& routing = console_state.routing;

bool redirected(DosResult info) {
    if (!info.ok()) return false;
    bool device = info.value & device_info_is_device;
    bool console_device = info.value & (device_info_console_in | device_info_console_out);
    return !device || !console_device;
}

// A read from NUL gives a byte of 0 every time, never the end.
bool null_device(DosResult info) {
    return info.ok() && (info.value & device_info_is_device) && (info.value & device_info_null);
}

}  // namespace

void routing_start() {
    routing.edit_state = EditState::none;
    routing.stdout_redirected = redirected(dos_device_info(1));
    DosResult input = dos_device_info(0);
    routing.stdin_redirected = redirected(input);
    routing.stdin_null = null_device(input);
}

bool stdin_redirected() { return routing.stdin_redirected; }
bool stdout_redirected() { return routing.stdout_redirected; }
bool stdin_null() { return routing.stdin_null; }

EditState edit_state() { return routing.edit_state; }
void set_edit_state(EditState state) { routing.edit_state = state; }
