// The BIOS data area at 0040h: the offsets the program and the modelled PC
// use, named once; and the PC's numbers beside it that they and the tests
// share: the text segments, the keyboard buffer's size.
#pragma once

#include <stdint.h>

namespace bios_data {

constexpr uint16_t segment = 0x0040;

constexpr uint16_t video_mode = 0x49;       // byte
constexpr uint16_t columns = 0x4A;          // word
constexpr uint16_t page_size = 0x4C;        // word: bytes of screen memory a page
constexpr uint16_t page_offset = 0x4E;      // word: the active page's start in screen memory
constexpr uint16_t cursor_positions = 0x50; // a word a page, 8 pages: column, then row
constexpr uint16_t cursor_end_line = 0x60;  // byte
constexpr uint16_t cursor_start_line = 0x61;  // byte
constexpr uint16_t active_page = 0x62;      // byte
constexpr uint16_t crtc_port = 0x63;        // word: 3B4h monochrome, 3D4h colour
constexpr uint16_t break_flag = 0x71;       // byte: bit 7 set by the BIOS at Ctrl-Break
constexpr uint16_t last_row = 0x84;         // byte: rows on the screen less 1 (EGA and later)
constexpr uint16_t keyboard_flags = 0x96;   // byte: bit 4 an enhanced keyboard

constexpr uint8_t break_flag_bit = 0x80;
constexpr uint8_t enhanced_keyboard_bit = 0x10;

// Screen memory of the text modes: colour adapters, and monochrome (mode 7).
constexpr uint16_t color_text_segment = 0xB800;
constexpr uint16_t mono_text_segment = 0xB000;

// The BIOS keyboard buffer holds 15 key words (16 places, one kept free).
constexpr int keyboard_buffer_keys = 15;

// The cursor position word of a page (0 to 7).
constexpr uint16_t cursor_position(uint8_t page) { return uint16_t(cursor_positions + 2 * (page & 7)); }

}  // namespace bios_data
