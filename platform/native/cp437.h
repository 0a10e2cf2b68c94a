// The PC's character set as the terminal shows it: every code as a
// printable UTF-8 glyph, so that no screen cell can reach the terminal as
// a control byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace native {

// The glyph of a character code of text-mode screen memory; 00h is a blank.
std::string_view cp437_glyph(uint8_t code);

// A plain-ASCII stand-in for the glyph, one column wide, for a terminal
// whose character set lacks it: the letter under an accent, + for a
// corner of a box, # for a block, and the like. 20h-7Eh are themselves.
char cp437_stand_in(uint8_t code);

// The character code whose glyph is this Unicode code point, for typed
// text: -1 when the PC's character set has none. Only 80h-FFh are given
// back; the symbols of 01h-1Fh are never typed as control characters.
int cp437_from_unicode(uint32_t code_point);

}  // namespace native
