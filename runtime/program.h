// The program frame: start and the end sequence, which call up into the
// program through runtime/upward.h. Its last words are last_words.h's,
// the handlers of the machine's traps traps.cpp's. Above the console,
// below the patch procedure.
#pragma once

#include <stdint.h>

[[noreturn]] void program_start();

// Ends the program normally with exit code 0 or 1 (the main procedure's
// verdict); never returns.
[[noreturn]] void end_program(uint8_t exit_code);

// 0 while nothing has failed, else what is ending the program.
uint16_t current_error();
// The DOS major version found at start.
uint8_t dos_major_version();
// The last DOS failure was a sharing or lock violation; DOS tells them
// apart only from 3.0 on.
bool sharing_violation();
