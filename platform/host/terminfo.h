// The terminal's description from terminfo (TERM): what the mirror sends
// and what the keys send. The only file that includes the terminfo headers,
// whose macros would clash with the program's names.
#pragma once

#include <string>

#include "platform/host/key_decoder.h"
#include "platform/native/mirror.h"

namespace posix {

// For the terminal on fd. False, with the reason, when the description is
// missing or cannot place the cursor.
bool read_terminal_description(int fd, TerminalCaps& caps, KeyDecoder& keys, std::string& why);

}  // namespace posix
