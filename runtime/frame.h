// The program frame's parts as they use each other; for runtime/ only.
#pragma once

#include <stdint.h>

#include "platform/pc.h"
#include "runtime/program.h"

constexpr int saved_vector_count = 3;

// Everything the program frame keeps during a run, in one value that
// program_start replaces whole, so that no run sees what one before it
// left.
struct FrameState {
    uint16_t current_error;
    uint8_t exit_code;
    uint8_t dos_major;
    uint8_t saved_break;
    pc::FarPtr saved_vectors[saved_vector_count];
    // Moments in which the critical-error handler answers DOS at once
    // (traps.cpp): "ignore" while it resets the disks and while the
    // files are closed after a report; "fail" while the frame writes its
    // last words, whose character is dropped.
    bool resetting_disks;
    bool writing_last_words;
    bool quiet_closes;
};

extern FrameState frame;

// As at program load.
void frame_reset();

// program.cpp
[[noreturn]] void leave_program();
void set_current_error(uint16_t number);
