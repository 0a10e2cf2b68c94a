// The patch procedure and the program it makes.
#pragma once

#include "runtime/program.h"

// The procedure's four text values, the two fields among them.
void patch_clear_variables();
[[noreturn]] void patch_procedure();

extern const Program patch_program;
