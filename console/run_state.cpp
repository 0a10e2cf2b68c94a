#include "console/run_state.h"

ConsoleState console_state;

void console_reset() { console_state = ConsoleState{}; }
