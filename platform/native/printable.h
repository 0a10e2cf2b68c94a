// Text from outside (an argument, TERM) made safe to write to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace native {

// Control bytes in caret form (^[ for Esc, ^? for DEL), bytes from 80h up
// as \xHH; everything else as it is.
std::string printable(std::string_view text);

}  // namespace native
