/*
 * Resets the shared state by assigning a zeroed value over it.
 */
#include "base/run_state.h"

BaseState base_state;

void base_reset() { base_state = BaseState{}; }
