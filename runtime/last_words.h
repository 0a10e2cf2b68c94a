// The frame's last words: the fatal report, the key wait and the Break
// stop, written through DOS direct output (last_words.cpp).
#pragma once

#include <stdint.h>

// Also defined here: fatal_end (base/upward.h) and break_stop
// (console/upward.h), the calls that the layers below make up to the frame.
#include "base/upward.h"
#include "console/upward.h"

void report_fatal(uint16_t number);
// "Hit any key to return to system" and the key, unless standard input or
// output is redirected.
void key_wait();
