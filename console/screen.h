// Screen output: the output half of the console. Text goes straight into
// text-mode screen memory, or to standard output through DOS when that is
// redirected; the BIOS only clears, scrolls, places and shapes the cursor.
#pragma once

#include <stdint.h>

#include "runtime/text.h"

enum class EditState : uint8_t { none, echo, copy };
enum class CursorShape : uint8_t { normal, insert };

struct ConsoleState {
    uint8_t cursor_row, cursor_col;  // from 1; cursor_col text_width + 1 marks a full row
    uint8_t text_width;
    uint8_t window_top, window_bottom;
    uint8_t key_line_row;
    bool key_line_on;
    uint8_t text_attribute, fill_attribute;
    bool stdin_redirected, stdout_redirected;
    bool stdin_null;  // standard input is the NUL device: at its end at once
    uint8_t redirected_column;
    EditState edit_state;
    bool screen_ready, scroll_pending, mode_pending;

    // The display, as found at start.
    uint16_t screen_segment;
    uint16_t page_offset;
    bool monochrome;
    bool ega_or_vga;
    uint8_t rows;
    uint8_t text_mode;  // the mode prepare_screen sets when mode_pending

    // Saved start state, for console_end.
    uint8_t start_mode, start_columns, start_rows, start_page;
    uint8_t start_shape_start, start_shape_end;

    uint16_t shape_set;         // the cursor shape last set (start << 8 | end)
    bool drawing_key_labels;
};

extern ConsoleState console;

// ---- For the program frame ----
void console_reset();  // forget everything, as at program load
void console_start();
void console_end();
void note_dos_new_line();
void note_dos_output();  // the cursor where DOS's console output left it on the screen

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
