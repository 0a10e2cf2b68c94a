// Everything the console keeps during a run, in one value that
// console_reset replaces whole at program start, so that no run sees what
// one before it left. Each file names its part of it.
#pragma once

#include <stdint.h>

#include "console/display.h"
#include "console/routing.h"

struct LineEditor;

// The cursor and the text window (screen.cpp).
struct ScreenState {
    uint8_t cursor_row, cursor_col;  // from 1; cursor_col text_width + 1 marks a full row
    uint8_t text_width;
    uint8_t window_top, window_bottom;
    uint8_t key_line_row;
    bool key_line_on;
    uint8_t text_attribute, fill_attribute;
    uint8_t redirected_column;
    bool scroll_pending;
    bool drawing_key_labels;
    uint16_t cursor_shape;  // the shape last set (start << 8 | end), or shape_unknown
};
constexpr uint16_t shape_unknown = 0xFFFF;

// Where standard input and output go, and what is written now (routing.cpp).
struct Routing {
    bool stdin_redirected, stdout_redirected;
    bool stdin_null;
    EditState edit_state;
};

struct ConsoleState {
    Display display;  // display.cpp
    ScreenState screen;
    Routing routing;
    // The line being read, for a break that DOS reports while it waits
    // (line_editor.cpp).
    LineEditor* reading;
};

extern ConsoleState console_state;

// As at program load; the program frame's, at start.
void console_reset();
