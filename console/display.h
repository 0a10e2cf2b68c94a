// The display as found at start, made ready before the first change and
// given back at the end; the console's start and end (display.cpp).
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
};

const Display& display();

// ---- For the program frame ----
void console_start();
void console_end();  // gives the display back

// Sets the text mode if the start mode needs one, before the first change
// to the screen.
void prepare_screen();
