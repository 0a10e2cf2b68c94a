// check: check-run-state
// in place of: runtime/frame.cpp
// The frame's state with the end routines that start enters and the end
// sequence calls, as pointers.
#include <stdint.h>

struct EndRoutines {
    void (*routines[4])();
    uint8_t count;
};
struct FrameState {
    uint16_t current_error;
    EndRoutines end;
};
FrameState frame;

void frame_reset() { frame = FrameState{}; }
