// check: check-layer-calls
// in place of: platform/virtual/video.cpp
// A machine calling a typed service of the program above the seam.
#include "platform/services.h"

void sample_video_flushes_the_keyboard() { dos_flush_keyboard(); }
