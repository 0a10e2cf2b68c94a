// Run-time errors: their numbers and texts, raising one, the one error trap,
// and the call site that the fatal report names. The bottom layer: an
// error that no trap takes ends the program through the end that the
// program frame defines (base/upward.h).
#pragma once

#include <stdint.h>

#include "base/text.h"

enum RunErrorNumber : uint16_t {
    error_illegal_function_call = 5,
    error_overflow = 6,
    error_out_of_memory = 7,
    error_division_by_zero = 11,
    error_out_of_string_space = 14,
    error_string_formula_too_complex = 16,
    error_device_timeout = 24,
    error_device_fault = 25,
    error_out_of_paper = 27,
    error_field_overflow = 50,
    error_bad_file_name_or_number = 52,
    error_file_not_found = 53,
    error_bad_file_mode = 54,
    error_file_already_open = 55,
    error_device_io = 57,
    error_disk_full = 61,
    error_input_past_end = 62,
    error_bad_record_number = 63,
    // A create refused for want of a directory entry: this program opens
    // its file and never creates one, so nothing raises it here.
    error_too_many_files = 67,
    error_device_unavailable = 68,
    error_permission_denied = 70,
    error_disk_not_ready = 71,
    error_disk_media = 72,
    error_path_file_access = 75,
    error_path_not_found = 76,
    error_unprintable = 255,
};

// Numbers of the run time's other messages.
enum MessageNumber : uint16_t {
    message_redo_from_start = 0x8000,
    message_hit_any_key = 0x8007,
    message_in = 0x8008,
    message_module = 0x800B,
    message_at_address = 0x800C,
    message_break = 0x800D,
    message_requires_dos_2_10 = 0x9800,
};

// The text of a message, a run-time error's or another's (messages.cpp).
// False when the number has no text.
bool message_text(uint16_t number, TextView& text);

// ---- run_error.cpp ----

// Never returns to the raiser: to the error trap if one is installed,
// otherwise to the fatal end.
[[noreturn]] void raise_run_error(uint16_t number);

// The one error trap: runs body(context) and gives 0 when it returns, or
// the number of the run-time error raised inside it, which ends body at
// once. The prompted input is its only user.
uint16_t call_trapped(void (*body)(void*), void* context);

// The point in the main procedure that the report names: set before each
// call that can fail, 0 while the procedure's own code runs.
void set_call_site(uint16_t offset);
uint16_t call_site();

// Calls f(args...) marked as call site `offset` of the main procedure.
template <typename F, typename... Args>
inline void call_at(uint16_t offset, F f, Args... args) {
    set_call_site(offset);
    f(args...);
    set_call_site(0);
}
