// What the prompted answer input must make of the keys: every line it
// accepts, the beeps while each was edited, and how the input ends. Built
// from the key table of the answer input on its own, so that a fault of the
// program's line editor shows as a difference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A key word as the program reads it, and whether the keyboard buffer is
// empty after it until the program waits again.
struct KeyEvent {
    uint16_t word;
    bool last_of_group;
};

enum class InputEnd : uint8_t { answered, stopped, past_end };

struct TypedLine {
    std::string text;  // as accepted
    int beeps = 0;     // while it was edited
    // The same keys in an editor without the limit of 255 that keeps every
    // character it is given (FDh typed, FEh read): the line as the user
    // typed it, which is what the user means.
    std::string as_typed;
    // The line lost a typed character in a way that could change what it
    // reads: a character other than a blank refused, or a blank refused in
    // a line with a double quote or before a key that edits the line. Such
    // a line is never taken as Y.
    bool lost = false;
};

struct Answer {
    std::vector<TypedLine> lines;  // accepted lines, the refused ones first
    InputEnd end = InputEnd::answered;
    std::string answer;            // the item, when answered
    bool answer_lost = false;      // the answer's line lost a typed character
    std::string answer_as_typed;   // the answer's line as typed
    TypedLine unfinished;          // the line being edited at a Break or at the end of input
    bool may_beep_at_end = false;  // the end of input found a batch that does not fit
    int key_line_toggles = 0;      // Ctrl-T: the key line is shown at the end when odd
};

// Keys from the keyboard; after the last one the keyboard gives Ctrl-Break.
Answer type_at_keyboard(const std::vector<KeyEvent>& keys);
// Bytes of redirected standard input.
Answer type_redirected(const std::string& bytes);

// The one text item of an accepted line; false when the line holds more.
bool take_item(const std::string& line, std::string& item);

}  // namespace fuzz
