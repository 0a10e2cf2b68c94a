// The console's routing: where standard input and output go, found at
// start, and what the characters written now are (routing.cpp).
#pragma once

#include <stdint.h>

// What the characters written now are: ordinary output, the echo of typed
// keys, or the copy of an accepted line for redirected output.
enum class EditState : uint8_t { none, echo, copy };

void routing_start();  // finds where standard input and output go

bool stdin_redirected();
bool stdout_redirected();
bool stdin_null();  // standard input is the NUL device: at its end at once

// Set by the line editor.
EditState edit_state();
void set_edit_state(EditState state);
