// The patch procedure.
#pragma once

// The procedure's four text values, the two fields among them.
void patch_clear_variables();
[[noreturn]] void patch_procedure();
