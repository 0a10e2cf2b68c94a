// The program frame's parts as they use each other; for runtime/ only.
#pragma once

#include <stdint.h>

#include "platform/pc.h"
#include "runtime/program.h"

constexpr int max_end_routines = 4;
constexpr int saved_vector_count = 3;

// Everything the program frame keeps during a run, in one value that
// program_start replaces whole, so that no run sees what one before it
// left.
struct FrameState {
    uint16_t current_error;
    uint8_t exit_code;
    uint8_t dos_major;
    void (*end_routines[max_end_routines])();
    uint8_t end_routine_count;
    void (*release_hook)();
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

// program.cpp
[[noreturn]] void leave_program();
void set_current_error(uint16_t number);
void call_release_hook();
