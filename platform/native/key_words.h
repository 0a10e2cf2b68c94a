// The PC's key words (scan code in the high byte, character in the low
// byte) for the keys a terminal names: the tables of a US keyboard.
#pragma once

#include <cstdint>

namespace native {

enum class Key : uint8_t {
    none,
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    tab, enter, backspace, escape,
};

enum Modifier : uint8_t { shift = 1, alt = 2, ctrl = 4 };

// The word a PC keyboard gives for a named key with modifiers; Alt wins
// over Ctrl, Ctrl over Shift, as the BIOS tables are laid out.
uint16_t key_word(Key key, uint8_t modifiers);
// The word for one byte that the terminal sends by itself (US layout).
uint16_t byte_key_word(uint8_t byte);
// Alt with a printable character; 0 when the PC has no such key.
uint16_t alt_key_word(uint8_t ch);

// A typed character that the PC's character set lacks. It must reach the
// line as something, never as nothing, or "Y" and such a character would
// read as "Y": it comes as FDh, the character the line editor refuses
// from the keyboard, and a line that lost one is no answer.
constexpr uint16_t refused_character_word = 0x00FD;

}  // namespace native
