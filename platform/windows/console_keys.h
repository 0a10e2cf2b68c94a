// The console's key events as the PC's key words (platform/native/key_words.h).
#pragma once

#include <cstdint>

namespace windows {

// One key event of ReadConsoleInputW: its virtual-key code, its UTF-16
// character and its control-key state. 0 when the PC would see no key: a
// key released, a modifier by itself. A character the PC's set lacks is
// the refused character (key_words.h), never nothing.
// Alt with digits of the numeric keypad gives its character as Alt is let
// go, as on the PC.
uint16_t console_key_word(bool down, uint16_t virtual_key, uint16_t ch, uint32_t control_state);

}  // namespace windows
