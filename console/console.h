// The console's routing: where its output goes and where the answer comes
// from. Found at start; the line editor says what its characters are, and
// the program frame starts, ends and keeps the console in step with what
// it writes through DOS.
#pragma once

#include <stdint.h>

// What the characters written now are: ordinary output, the echo of typed
// keys, or the copy of an accepted line for redirected output.
enum class EditState : uint8_t { none, echo, copy };

// ---- For the program frame ----
void console_reset();  // forget everything, as at program load
void console_start();
void console_end();  // gives the display back once the screen was used
void note_dos_new_line();
void note_dos_output();  // the cursor where DOS's console output left it on the screen

// ---- Found at start ----
bool stdin_redirected();
bool stdout_redirected();
bool stdin_null();  // standard input is the NUL device: at its end at once

// ---- For the line editor ----
EditState edit_state();
void set_edit_state(EditState state);
