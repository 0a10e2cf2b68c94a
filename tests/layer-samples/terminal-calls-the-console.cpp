// check: check-layer-calls
// in place of: platform/host/terminal.cpp
// The terminal machine calling into the program past its entry.
#include "console/screen.h"

void sample_terminal_clears() { ::clear_screen(); }
