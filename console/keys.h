// The key table of the line editor: what each BIOS key word and each byte
// of redirected input does (keys.cpp).
#pragma once

#include <stdint.h>

// What a key does. The actions from accept to no_op switch insert mode off
// before they act; the others keep it (toggle_insert switches it).
enum class Action : uint8_t {
    ignore,  // dropped without a sound
    store,   // the key's character goes into the line
    accept,
    stop,  // Ctrl-C, Ctrl-Break
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    erase_to_end,
    erase_line,
    no_op,  // Ctrl-J: only ends insert mode
    backspace,
    del,
    tab,
    toggle_insert,
    toggle_key_line,
    beep,
    // A character the editor does not take: FDh typed, FEh read. It goes
    // nowhere, but the line counts as having lost a character.
    refuse,
    refuse_with_beep,
};

struct Keystroke {
    Action action;
    uint8_t ch;  // for store
};

// A BIOS key word (scan code << 8 | character) as the editor takes it.
Keystroke keyboard_keystroke(uint16_t key_word);
// A byte of redirected standard input: every byte counts as typed.
Keystroke input_keystroke(uint8_t byte);
