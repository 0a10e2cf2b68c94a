#include "runtime/frame.h"

FrameState frame;

void frame_reset() { frame = FrameState{}; }
