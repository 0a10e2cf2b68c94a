// The program frame's parts as they use each other; for runtime/ only.
#pragma once

#include <stdint.h>

#include "runtime/program.h"

[[noreturn]] void leave_program();
// The fatal report and the end, where a raised error that no trap takes goes.
[[noreturn]] void fatal_end(uint16_t number);
void report_fatal(uint16_t number);
void key_wait();
void set_current_error(uint16_t number);
void call_release_hook();
// While on, a critical error is answered at once and what caused it dropped.
void set_last_words(bool on);
// While on, a critical error is answered "ignore" at once, and a close
// that DOS then refuses ends without a report.
void set_quiet_closes(bool on);
bool closing_quietly();
