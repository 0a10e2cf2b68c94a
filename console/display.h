// The display as found at start, made ready before the first change and
// given back at the end (display.cpp), and what it asks of the screen
// (screen.cpp). For the console's own files.
#pragma once

#include <stdint.h>

struct Display {
    uint16_t segment;  // screen memory: B000h on the monochrome adapter, else B800h
    uint16_t page_offset;
    bool monochrome;
    bool ega_or_vga;
    uint8_t text_mode;  // the mode prepare_screen sets when mode_pending
    bool screen_ready, mode_pending;

    // Found at start, given back by console_end.
    uint8_t start_mode, start_columns, start_rows, start_page;
    uint8_t start_shape_start, start_shape_end;

    uint16_t shape_set;  // the cursor shape last set (start << 8 | end)
};

const Display& display();

// ---- The screen's part, for the display ----
void screen_take_size(uint8_t columns, uint8_t rows);  // the window, the key line
// The window from row 1, the key line off, the cursor found at start: on
// the key line it moves up a row, and the screen scrolls once when it is
// first used.
void screen_start(uint8_t row, uint8_t col);
void screen_scroll_if_pending();
void screen_put_bios_cursor();  // where the console's cursor stands
void screen_key_line_off();

// ---- The routing's part, for the display ----
void routing_start();  // finds where standard input and output go
