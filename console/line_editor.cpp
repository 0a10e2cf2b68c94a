// The line editor: the line and its cursor kept in step with the screen,
// the editing keys, and the loop that reads keys until a line is accepted.
// What each key does is keys.cpp's.
#include "console/line_editor.h"

#include "base/run_error.h"
#include "console/routing.h"
#include "console/run_state.h"
#include "console/upward.h"
#include "console/screen.h"
#include "platform/services.h"

namespace {

bool ends_insert_mode(Action a) { return a >= Action::accept && a <= Action::no_op; }

// Keys that move the cursor or change the text or the mode: after a blank
// was refused, the line goes on from a place that is not the one typed.
bool edits_line(Action a) { return a >= Action::left && a <= Action::toggle_insert; }

bool is_alphanumeric(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ---- Keeping the screen in step ----

// Moves the console cursor to text position `to`: back with cursor_back,
// forward by writing the characters passed over again.
void move_to(LineEditor& e, uint16_t to) {
    for (; e.shown_index > to; --e.shown_index) cursor_back();
    for (; e.shown_index < to; ++e.shown_index) write_char(e.line_text[e.shown_index]);
}

// A cursor waiting after the last column of a full row would show there;
// writing the cell under it and stepping back puts it at column 1 below.
void settle(const LineEditor& e) {
    if (cursor_col() <= text_width()) return;
    write_char(e.cursor_index < e.line_length ? e.line_text[e.cursor_index] : ' ');
    cursor_back();
}

// Brings the screen up to date from the first changed position on: the
// text from there to its end, blanks over what the text lost.
void redraw(LineEditor& e, uint16_t from, uint16_t old_length) {
    move_to(e, from);
    for (; e.shown_index < e.line_length; ++e.shown_index) write_char(e.line_text[e.shown_index]);
    for (uint16_t i = e.line_length; i < old_length; ++i) write_char(' ');
    for (uint16_t i = e.line_length; i < old_length; ++i) cursor_back();
    move_to(e, e.cursor_index);
    settle(e);
}

void move_cursor(LineEditor& e, uint16_t to) {
    e.cursor_index = to;
    move_to(e, to);
    settle(e);
}

void remove_at(LineEditor& e, uint16_t at) {
    uint16_t old_length = e.line_length;
    __builtin_memmove(e.line_text + at, e.line_text + at + 1, uint16_t(old_length - at - 1));
    --e.line_length;
    redraw(e, at, old_length);
}

void add_typed(LineEditor& e, uint8_t ch) {
    if (e.batch_length == batch_capacity) e.put_batch();
    e.typed_batch[e.batch_length++] = ch;
}

uint16_t word_left(const LineEditor& e) {
    uint16_t i = e.cursor_index;
    while (i > 0 && !is_alphanumeric(e.line_text[i - 1])) --i;
    while (i > 0 && is_alphanumeric(e.line_text[i - 1])) --i;
    return i;
}

uint16_t word_right(const LineEditor& e) {
    uint16_t i = e.cursor_index;
    while (i < e.line_length && is_alphanumeric(e.line_text[i])) ++i;
    while (i < e.line_length && !is_alphanumeric(e.line_text[i])) ++i;
    return i;
}

// ---- Reading keys ----

constexpr uint16_t ctrl_break_word = 0x0000;

// The line being read, for a break that DOS reports while it waits for
// redirected input: that acts as the Break command does.
LineEditor*& reading = console_state.reading;

void stop_reading() { reading = nullptr; }

bool next_keystroke(KeyFunctions functions, Keystroke& key) {
    if (!stdin_redirected()) {
        uint16_t word = bios_read_key(functions);
        // Ctrl-Break is taken here; a kernel that saw the BIOS's flag still
        // set would act on it a second time in the next DOS call.
        if (word == ctrl_break_word) bios_clear_break_flag();
        key = keyboard_keystroke(word);
        return true;
    }
    if (stdin_null()) return false;
    uint8_t byte;
    DosResult read = dos_read(0, &byte, 1);
    if (!read.ok() || read.value == 0) return false;
    key = input_keystroke(byte);
    return true;
}

bool key_waiting(KeyFunctions functions) {
    uint16_t word;
    return bios_key_waiting(functions, word);
}

}  // namespace

void LineEditor::begin() {
    line_length = 0;
    cursor_index = 0;
    insert_mode = false;
    batch_length = 0;
    shown_index = 0;
    lost_typed = false;
    blank_refused = false;
    set_edit_state(EditState::echo);
    settle(*this);
}

void LineEditor::put_batch() {
    if (batch_length == 0) return;
    // What does not fit into the 255 characters is refused with one beep;
    // the characters before it stay, as if typed one at a time, and the
    // line keeps note of what it lost.
    uint16_t n = batch_length;
    batch_length = 0;
    uint16_t from = cursor_index;
    uint16_t room = uint16_t(line_capacity - (insert_mode ? line_length : from));
    if (n > room) {
        beep();
        for (uint16_t i = room; i < n; ++i) {
            if (typed_batch[i] == ' ') blank_refused = true;
            else lost_typed = true;
        }
        n = room;
        if (n == 0) return;
    }
    uint16_t end = uint16_t(from + n);
    uint16_t old_length = line_length;
    uint16_t new_length = insert_mode ? uint16_t(line_length + n) : (end > line_length ? end : line_length);
    if (insert_mode) __builtin_memmove(line_text + end, line_text + from, uint16_t(line_length - from));
    __builtin_memcpy(line_text + from, typed_batch, n);
    line_length = new_length;
    cursor_index = end;
    redraw(*this, from, old_length);
}

Outcome LineEditor::press(Keystroke key) {
    if (key.action == Action::store) {
        add_typed(*this, key.ch);
        return Outcome::editing;
    }
    put_batch();
    if (blank_refused && edits_line(key.action)) lost_typed = true;
    if (ends_insert_mode(key.action)) insert_mode = false;
    switch (key.action) {
    case Action::ignore:
    case Action::store:
    case Action::no_op:
        break;
    case Action::accept:
        return Outcome::accepted;
    case Action::stop:
        return Outcome::stopped;
    case Action::left:
        if (cursor_index > 0) move_cursor(*this, uint16_t(cursor_index - 1));
        break;
    case Action::right:
        if (cursor_index < line_length) move_cursor(*this, uint16_t(cursor_index + 1));
        else add_typed(*this, ' ');
        break;
    case Action::home:
        move_cursor(*this, 0);
        break;
    case Action::end:
        move_cursor(*this, line_length);
        break;
    case Action::word_left:
        move_cursor(*this, word_left(*this));
        break;
    case Action::word_right:
        move_cursor(*this, word_right(*this));
        break;
    case Action::erase_to_end:
        if (cursor_index < line_length) {
            uint16_t old_length = line_length;
            line_length = cursor_index;
            redraw(*this, cursor_index, old_length);
        }
        break;
    case Action::erase_line: {
        uint16_t old_length = line_length;
        line_length = 0;
        cursor_index = 0;
        redraw(*this, 0, old_length);
        break;
    }
    case Action::backspace:
        if (cursor_index > 0) {
            --cursor_index;
            remove_at(*this, cursor_index);
        } else if (line_length > 0) {
            remove_at(*this, 0);
        }
        break;
    case Action::del:
        if (cursor_index < line_length) remove_at(*this, cursor_index);
        break;
    case Action::tab:
        for (uint16_t n = uint16_t(8 - (cursor_index & 7)); n > 0; --n) add_typed(*this, ' ');
        break;
    case Action::toggle_insert:
        insert_mode = !insert_mode;
        break;
    case Action::toggle_key_line:
        toggle_key_line();
        break;
    case Action::beep:
        beep();
        break;
    case Action::refuse_with_beep:
        beep();
        lost_typed = true;
        break;
    case Action::refuse:
        lost_typed = true;
        break;
    }
    return Outcome::editing;
}

void LineEditor::accept() {
    // The next line starts below the whole text, wherever the cursor was:
    // the cursor goes to the end by writing the last character again, so a
    // text that fills its last row leaves the cursor waiting after it.
    if (line_length > 0) {
        move_to(*this, uint16_t(line_length - 1));
        write_char(line_text[line_length - 1]);
        shown_index = line_length;
    }
    cursor_index = line_length;
    // Blanks typed inside double quotes are part of the item.
    for (uint16_t i = 0; blank_refused && i < line_length; ++i)
        if (line_text[i] == '"') lost_typed = true;
    set_edit_state(EditState::copy);
    if (stdout_redirected()) write_text(text());
    set_edit_state(EditState::none);
}

void LineEditor::leave() {
    cursor_index = line_length;
    move_to(*this, line_length);
    settle(*this);
    set_edit_state(EditState::none);
}

void read_line(LineEditor& editor) {
    editor.begin();
    KeyFunctions functions = bios_key_functions();
    reading = &editor;
    for (;;) {
        if (!stdin_redirected() && !key_waiting(functions)) editor.put_batch();
        show_cursor(editor.insert_mode ? CursorShape::insert : CursorShape::normal);
        Keystroke key;
        bool got = next_keystroke(functions, key);
        hide_cursor();
        if (!got) {
            stop_reading();
            editor.put_batch();
            editor.leave();
            raise_run_error(error_input_past_end);
        }
        switch (editor.press(key)) {
        case Outcome::editing:
            break;
        case Outcome::accepted:
            stop_reading();
            editor.accept();
            return;
        case Outcome::stopped:
            stop_reading();
            editor.leave();
            break_stop();
        }
    }
}

bool reading_line() { return reading != nullptr; }

void abandon_line() {
    LineEditor& editor = *reading;
    reading = nullptr;
    hide_cursor();
    editor.put_batch();
    editor.leave();
}
