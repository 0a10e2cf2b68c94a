// The modelled PC's text screen as a native host shows it.
#pragma once

#include <cstdint>

#include "platform/native/mirror.h"
#include "platform/virtual/machine.h"

namespace native {

// The text screen of the active page, as the mirror takes it.
ScreenImage screen_image(const virt::Machine& m);

// The tallest text mode of the PC that the terminal holds; a smaller
// terminal shows the top of a 25-row screen. Passing any other count
// would have the program switch modes at start and again at its end,
// which clears the screen and takes the dialogue off the terminal.
uint8_t screen_rows(int terminal_rows);

}  // namespace native
