// The one function above base/ that it calls: where a raised error that no
// trap takes goes, the fatal report and the end. The program frame defines
// it (runtime/last_words.cpp); it never returns.
#pragma once

#include <stdint.h>

[[noreturn]] void fatal_end(uint16_t number);
