// The calls up from the program frame into the program above it, which
// defines them once in its link (patch/program.cpp); they are the frame's
// only calls above the runtime.
#pragma once

// At start, before the frame takes over the machine: the program's own
// state as at load.
void program_started();
// Gives the main procedure's texts the empty text.
void program_clear_variables();
// The main procedure; it ends through end_program or a raise.
[[noreturn]] void program_main();
// First in the end sequence; a raise in here starts the sequence again.
void program_end_routines();
// From the critical-error handler before it raises: what a call that DOS
// abandoned held is given up.
void program_release();
