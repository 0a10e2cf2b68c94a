// Screen output: the output half of the console. Text goes straight into
// text-mode screen memory, or to standard output through DOS when that is
// redirected; the BIOS only clears, scrolls, places and shapes the cursor.
// The cursor and the text window are the screen's own.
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
void show_cursor(CursorShape shape);
void hide_cursor();
void toggle_key_line();
void prepare_screen();

// ---- Where the screen stands; rows and columns from 1 ----
uint8_t cursor_row();
uint8_t cursor_col();  // text_width() + 1 marks a full row
uint8_t text_width();
uint8_t key_line_row();
