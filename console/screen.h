// Screen output: the output half of the console. Text goes straight into
// text-mode screen memory, or to standard output through DOS when that is
// redirected; the BIOS only clears, scrolls, places and shapes the cursor.
// The cursor and the text window are the screen's own (screen.cpp).
#pragma once

#include <stdint.h>

#include "base/text.h"

enum class CursorShape : uint8_t { normal, insert };

// ---- For the patch procedure ----
void clear_screen();
void print_line(TextView text);

// ---- For the prompted input ----
void write_text(TextView text);
void write_char(uint8_t ch);
void new_line();
void cursor_back();
void beep();
void toggle_key_line();

// ---- The cursor ----
void show_cursor(CursorShape shape);
void hide_cursor();

// ---- Where the screen stands; rows and columns from 1 ----
uint8_t cursor_row();
uint8_t cursor_col();  // text_width() + 1 marks a full row
uint8_t text_width();
uint8_t key_line_row();

// ---- For the program frame ----
void note_dos_new_line();
void note_dos_output();  // the cursor where DOS's console output left it on the screen

// ---- For the display ----
void screen_take_size(uint8_t columns, uint8_t rows);  // the window, the key line
// The window from row 1, the key line off, the cursor found at start with
// its shape: on the key line it moves up a row, and the screen scrolls
// once when it is first used.
void screen_start(uint8_t row, uint8_t col, uint16_t shape);
void screen_scroll_if_pending();
void screen_put_bios_cursor();  // where the console's cursor stands
void screen_shape_unknown();    // a mode change set a shape of its own
void screen_key_line_off();
// The cursor's last scan line on this display.
uint8_t cursor_end_line();
