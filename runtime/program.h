// The program frame: start, the end sequence and what the procedure
// registers for it. Its last words are last_words.h's, the handlers of
// the machine's traps traps.cpp's. Above the console, below the patch
// procedure.
#pragma once

#include <stdint.h>

// What the program's entry hands to program_start.
struct Program {
    void (*start)();            // enters end routines and the release hook
    void (*clear_variables)();  // gives the main procedure's texts the empty text
    void (*main)();             // the main procedure; ends through end_program
};

[[noreturn]] void program_start(const Program& program);

// Ends the program normally with exit code 0 or 1 (the main procedure's
// verdict); never returns.
[[noreturn]] void end_program(uint8_t exit_code);

// Run first by the end sequence, in the order added.
void add_end_routine(void (*routine)());
// Called by the critical-error handler before it raises.
void set_release_hook(void (*hook)());

// 0 while nothing has failed, else what is ending the program.
uint16_t current_error();
// The DOS major version found at start.
uint8_t dos_major_version();
// The last DOS failure was a sharing or lock violation; DOS tells them
// apart only from 3.0 on.
bool sharing_violation();
