// Prompted answer input: a prompt, a line read with the line editor, and
// the text item taken from it.
#pragma once

#include <stdint.h>

#include "base/text.h"

constexpr uint8_t prompt_no_question_mark = 0x01;
constexpr uint8_t prompt_keep_line = 0x02;

// The description of one prompted input, whose one item is a text.
struct PromptFormat {
    uint8_t flags;
};

// Shows the prompt, reads and edits a line, and stores its item in
// variable; asks again with "Redo from start" until the line fits.
// Raises 62 at the end of redirected input; a Break never returns.
// Gives false when the accepted line lost a character typed into it (see
// LineEditor::lost_typed): its item is then not what the user typed.
bool input_answer(TextView prompt, const PromptFormat& format, Text& variable);
