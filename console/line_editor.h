// The line editor of the prompted input: one line of up to 255 characters,
// typed at the keyboard or read from redirected standard input, edited and
// echoed through the console.
#pragma once

#include <stdint.h>

#include "base/text.h"
#include "console/keys.h"

constexpr uint16_t line_capacity = 255;
constexpr uint8_t batch_capacity = 16;

enum class Outcome : uint8_t { editing, accepted, stopped };

struct LineEditor {
    uint8_t line_text[line_capacity];
    uint16_t line_length;
    uint16_t cursor_index;
    bool insert_mode;
    uint8_t typed_batch[batch_capacity];
    uint8_t batch_length;
    uint16_t shown_index;  // the text position the console cursor stands at
    // Whether a character typed into the line was lost, so that the line is
    // not what was typed: one that is not a blank refused (no room for it,
    // or one the editor does not take), or a blank refused where it could
    // count: in a line with a double quote, or before a key that moves the
    // cursor or changes the text.
    bool lost_typed;
    bool blank_refused;  // for want of room

    // A fresh line: empty, overwrite mode, edit_state echo.
    void begin();
    // Acts on one key; characters wait in typed_batch until put_batch.
    Outcome press(Keystroke key);
    void put_batch();
    // After Enter: the cursor goes after the whole text, which is copied to
    // redirected standard output; edit_state none. lost_typed is final.
    void accept();
    // Before a Break or the end of input: the cursor after the text,
    // edit_state none.
    void leave();

    TextView text() const { return {line_text, line_length}; }
};

// Reads one line until it is accepted. A Break goes to the Break stop, the
// end of redirected standard input raises 62; neither returns.
void read_line(LineEditor& editor);

// For a break that DOS reports: whether a line is being read, and leaving
// it as a Break does (the cursor after the text).
bool reading_line();
void abandon_line();
