// Writing text: the routing between screen and redirected standard output,
// the screen cells, new lines, the key line.
#include "console/screen.h"
#include "platform/services.h"

namespace {

enum class Destination : uint8_t { screen, standard_output, nowhere };

Destination route() {
    const ConsoleState& c = console;
    if (!c.stdout_redirected) return Destination::screen;
    if (c.drawing_key_labels && c.edit_state != EditState::echo) return Destination::nowhere;
    switch (c.edit_state) {
    case EditState::none:
    case EditState::copy:
        return Destination::standard_output;
    case EditState::echo:
        break;
    }
    return c.stdin_redirected ? Destination::nowhere : Destination::screen;
}

Window text_window() {
    const ConsoleState& c = console;
    return {uint8_t(c.window_top - 1), 0, uint8_t(c.window_bottom - 1), uint8_t(c.text_width - 1)};
}

// The hidden cursor is not placed after each write; its position is kept in
// the BIOS data area so DOS output continues where the console stopped.
void follow_cursor() {
    bios_store_cursor(console.start_page, uint8_t(console.cursor_row - 1), uint8_t(console.cursor_col - 1));
}

void put_cell(uint8_t ch) {
    ConsoleState& c = console;
    if (c.cursor_col > c.text_width) new_line();
    uint16_t cell = uint16_t((c.cursor_row - 1) * c.text_width + (c.cursor_col - 1));
    pc::far_store16(c.screen_segment, uint16_t(c.page_offset + 2 * cell),
                    uint16_t(c.text_attribute << 8 | ch));
    ++c.cursor_col;
    follow_cursor();
}

void write_to_standard_output(uint8_t ch) {
    static const uint8_t crlf[2] = {0x0D, 0x0A};
    if (ch == 0x0D) {
        dos_write(1, crlf, 2);
        console.redirected_column = 1;
        return;
    }
    dos_write(1, &ch, 1);
    ++console.redirected_column;
}

void write_to_screen(uint8_t ch) {
    prepare_screen();
    if (ch == 0x0D && console.edit_state == EditState::none) {
        new_line();
        return;
    }
    put_cell(ch);
}

void put_cursor_at(uint8_t row, uint8_t col) {
    console.cursor_row = row;
    console.cursor_col = col;
}

void draw_key_labels() {
    ConsoleState& c = console;
    uint8_t row = c.cursor_row, col = c.cursor_col;
    put_cursor_at(c.key_line_row, 1);
    c.drawing_key_labels = true;
    for (uint8_t key = 1; key <= c.text_width / 8; ++key) {
        uint8_t width = 0;
        if (key >= 10) {
            write_char(uint8_t('0' + key / 10));
            ++width;
        }
        write_char(uint8_t('0' + key % 10));
        for (++width; width < 8; ++width) write_char(' ');
    }
    c.drawing_key_labels = false;
    put_cursor_at(row, col);
    follow_cursor();
}

void refresh_key_line() {
    ConsoleState& c = console;
    if (c.key_line_on) {
        draw_key_labels();
        return;
    }
    bios_set_cursor(c.start_page, uint8_t(c.key_line_row - 1), 0);
    bios_write_char_attr(' ', c.start_page, c.fill_attribute, c.text_width);
    bios_set_cursor(c.start_page, uint8_t(c.cursor_row - 1), uint8_t(c.cursor_col - 1));
}

}  // namespace

void write_char(uint8_t ch) {
    switch (route()) {
    case Destination::screen:
        write_to_screen(ch);
        break;
    case Destination::standard_output:
        write_to_standard_output(ch);
        break;
    case Destination::nowhere:
        break;
    }
}

void write_text(TextView text) {
    for (uint16_t i = 0; i < text.length; ++i) write_char(text.data[i]);
}

void print_line(TextView text) {
    const ConsoleState& c = console;
    bool to_file = route() == Destination::standard_output;
    int column = to_file ? c.redirected_column : c.cursor_col;
    int left = c.text_width - column + 1;
    if (text.length > left && column != 1) write_char(0x0D);
    write_text(text);
    write_char(0x0D);
}

void new_line() {
    ConsoleState& c = console;
    prepare_screen();
    c.cursor_col = 1;
    if (c.cursor_row == c.key_line_row) c.cursor_row = c.window_bottom;
    if (c.cursor_row == c.window_bottom) {
        uint8_t lines = c.window_top == c.window_bottom ? 0 : 1;
        bios_scroll_up(lines, c.fill_attribute, text_window());
    } else {
        ++c.cursor_row;
    }
    follow_cursor();
}

void clear_screen() {
    ConsoleState& c = console;
    prepare_screen();
    bios_scroll_up(0, c.fill_attribute, text_window());
    refresh_key_line();
    put_cursor_at(c.window_top, 1);
    hide_cursor();
}

void cursor_back() {
    ConsoleState& c = console;
    if (c.stdin_redirected && c.stdout_redirected) return;
    if (c.cursor_col > 1) {
        --c.cursor_col;
    } else {
        c.cursor_col = c.text_width;
        --c.cursor_row;
    }
    follow_cursor();
}

void beep() { dos_direct_output(0x07); }

void toggle_key_line() {
    prepare_screen();
    console.key_line_on = !console.key_line_on;
    refresh_key_line();
}

void note_dos_output() {
    ConsoleState& c = console;
    if (c.stdout_redirected) return;
    CursorInfo at = bios_get_cursor(c.start_page);
    c.cursor_row = uint8_t(at.row + 1);
    c.cursor_col = uint8_t(at.column + 1);
}

void note_dos_new_line() {
    ConsoleState& c = console;
    c.cursor_col = 1;
    if (c.cursor_row == c.key_line_row) c.cursor_row = c.window_bottom;
    if (c.cursor_row != c.window_bottom) ++c.cursor_row;
}
