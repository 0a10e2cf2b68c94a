// The frame's last words: the fatal report, the key wait and the Break
// stop, written through DOS direct output (last_words.cpp).
#pragma once

#include <stdint.h>

// The fatal report and the end, where a raised error that no trap takes goes.
[[noreturn]] void fatal_end(uint16_t number);
void report_fatal(uint16_t number);
// "Hit any key to return to system" and the key, unless standard input or
// output is redirected.
void key_wait();
// Ends the program after Ctrl-C or Ctrl-Break at the prompt; never returns.
[[noreturn]] void break_stop();
