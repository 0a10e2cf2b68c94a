// Everything base/ keeps during a run, in one value that base_reset
// replaces whole at program start, so that no run sees what one before it
// left. The bytes of the string space and of text_chr are storage, not
// state: what of them is in use is this value's.
#pragma once

#include <stdint.h>

#include "base/run_error.h"
#include "base/text.h"

constexpr uint16_t space_capacity = 4096;
constexpr int temporary_count = 4;

struct TextTemporary {
    Text text;
    bool in_use;
};

struct BaseState {
    // run_error.cpp
    bool trapped;            // inside call_trapped
    uint16_t trapped_error;  // the error raised there
    uint16_t call_site;
    // text.cpp: the temporaries of the expression being evaluated
    TextTemporary temporaries[temporary_count];
    // string_space.cpp
    uint16_t space_withheld;  // bytes at the end that the tests keep from use
    uint16_t space_top;       // where the next block goes
};

extern BaseState base_state;

// As at program load: no trap, no call site, an empty string space; the
// program frame's, at start.
void base_reset();
