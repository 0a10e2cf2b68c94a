// Writing text: the routing between screen and redirected standard output,
// the screen cells, new lines, the key line; the cursor, its place and its
// shape.
#include "console/screen.h"

#include "console/display.h"
#include "console/routing.h"
#include "console/run_state.h"
#include "platform/services.h"

namespace {

// The cursor and the text window: the screen's own.
ScreenState& screen = console_state.screen;

enum class Destination : uint8_t { screen, standard_output, nowhere };

Destination route() {
    if (!stdout_redirected()) return Destination::screen;
    EditState state = edit_state();
    if (screen.drawing_key_labels && state != EditState::echo) return Destination::nowhere;
    switch (state) {
    case EditState::none:
    case EditState::copy:
        return Destination::standard_output;
    case EditState::echo:
        break;
    }
    return stdin_redirected() ? Destination::nowhere : Destination::screen;
}

Window text_window() {
    const ScreenState& c = screen;
    return {uint8_t(c.window_top - 1), 0, uint8_t(c.window_bottom - 1), uint8_t(c.text_width - 1)};
}

// The hidden cursor is not placed after each write; its position is kept in
// the BIOS data area so DOS output continues where the console stopped.
void follow_cursor() {
    bios_store_cursor(display().start_page, uint8_t(screen.cursor_row - 1), uint8_t(screen.cursor_col - 1));
}

void put_cell(uint8_t ch) {
    ScreenState& c = screen;
    const Display& d = display();
    if (c.cursor_col > c.text_width) new_line();
    uint16_t cell = uint16_t((c.cursor_row - 1) * c.text_width + (c.cursor_col - 1));
    pc::far_store16(d.segment, uint16_t(d.page_offset + 2 * cell),
                    uint16_t(c.text_attribute << 8 | ch));
    ++c.cursor_col;
    follow_cursor();
}

// What DOS made of the write is not looked at: output redirected to a full
// disk loses its bytes and the run goes on.
void write_to_standard_output(uint8_t ch) {
    static const uint8_t crlf[2] = {0x0D, 0x0A};
    if (ch == 0x0D) {
        (void)dos_write(1, crlf, 2);
        screen.redirected_column = 1;
        return;
    }
    (void)dos_write(1, &ch, 1);
    ++screen.redirected_column;
}

void write_to_screen(uint8_t ch) {
    prepare_screen();
    // Only ordinary output holds a CR: the line editor's text never does.
    if (ch == 0x0D) {
        new_line();
        return;
    }
    put_cell(ch);
}

void put_cursor_at(uint8_t row, uint8_t col) {
    screen.cursor_row = row;
    screen.cursor_col = col;
}

void draw_key_labels() {
    ScreenState& c = screen;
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
    // The BIOS cursor follows when the cursor is next placed, as it always is
    // after the labels.
    put_cursor_at(row, col);
}

void refresh_key_line() {
    ScreenState& c = screen;
    if (c.key_line_on) {
        draw_key_labels();
        return;
    }
    uint8_t page = display().start_page;
    bios_set_cursor(page, uint8_t(c.key_line_row - 1), 0);
    bios_write_char_attr(' ', page, c.fill_attribute, c.text_width);
    bios_set_cursor(page, uint8_t(c.cursor_row - 1), uint8_t(c.cursor_col - 1));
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
    const ScreenState& c = screen;
    bool to_file = route() == Destination::standard_output;
    int column = to_file ? c.redirected_column : c.cursor_col;
    int left = c.text_width - column + 1;
    if (text.length > left && column != 1) write_char(0x0D);
    write_text(text);
    write_char(0x0D);
}

void new_line() {
    ScreenState& c = screen;
    prepare_screen();
    c.cursor_col = 1;
    if (c.cursor_row == c.window_bottom) {
        bios_scroll_up(1, c.fill_attribute, text_window());
    } else {
        ++c.cursor_row;
    }
    follow_cursor();
}

void clear_screen() {
    ScreenState& c = screen;
    prepare_screen();
    bios_scroll_up(0, c.fill_attribute, text_window());
    refresh_key_line();
    put_cursor_at(c.window_top, 1);
    hide_cursor();
}

void cursor_back() {
    ScreenState& c = screen;
    if (stdin_redirected() && stdout_redirected()) return;
    if (c.cursor_col > 1) {
        --c.cursor_col;
    } else {
        c.cursor_col = c.text_width;
        --c.cursor_row;
    }
    // The line editor steps back only to write again or to show the cursor,
    // which both put the BIOS cursor where the console's is.
}

void beep() { dos_direct_output(0x07); }

void toggle_key_line() {
    prepare_screen();
    screen.key_line_on = !screen.key_line_on;
    refresh_key_line();
}

void note_dos_output() {
    ScreenState& c = screen;
    CursorInfo at = bios_get_cursor(display().start_page);
    c.cursor_row = uint8_t(at.row + 1);
    c.cursor_col = uint8_t(at.column + 1);
}

void note_dos_new_line() {
    ScreenState& c = screen;
    // On the screen DOS wraps a line longer than the row and scrolls only
    // at the screen's last row, below the window: once the console uses
    // the screen, DOS's cursor tells where the next line starts.
    if (display().screen_ready && !stdout_redirected()) return note_dos_output();
    c.cursor_col = 1;
    if (c.cursor_row != c.window_bottom) ++c.cursor_row;
}

uint8_t cursor_row() { return screen.cursor_row; }
uint8_t cursor_col() { return screen.cursor_col; }
uint8_t text_width() { return screen.text_width; }
uint8_t key_line_row() { return screen.key_line_row; }

// ---- For the display ----

void screen_take_size(uint8_t columns, uint8_t rows) {
    ScreenState& c = screen;
    c.text_width = columns;
    c.window_bottom = uint8_t(rows - 1);
    c.key_line_row = rows;
}

void screen_start(uint8_t row, uint8_t col, uint16_t shape) {
    ScreenState& c = screen;
    c.cursor_shape = shape;
    c.window_top = 1;
    c.key_line_on = false;
    c.text_attribute = 0x07;
    c.fill_attribute = 0x07;
    c.redirected_column = 1;
    c.cursor_row = row;
    c.cursor_col = col;
    if (c.cursor_row >= c.key_line_row) {
        c.cursor_row = uint8_t(c.key_line_row - 1);
        c.scroll_pending = true;
    }
}

void screen_scroll_if_pending() {
    if (!screen.scroll_pending) return;
    bios_scroll_up(1, screen.fill_attribute, text_window());
}

void screen_put_bios_cursor() {
    bios_set_cursor(display().start_page, uint8_t(screen.cursor_row - 1), uint8_t(screen.cursor_col - 1));
}

void screen_shape_unknown() { screen.cursor_shape = shape_unknown; }

void screen_key_line_off() {
    if (screen.key_line_on) toggle_key_line();
}

// ---- The cursor's shape ----

namespace {

// The cursor's last scan line: 0Ch on the monochrome adapter, 07h on the others.
constexpr uint8_t mono_cursor_line = 0x0C;
constexpr uint8_t colour_cursor_line = 0x07;
// The insert cursor covers the lower half of the cell.
constexpr uint8_t insert_cursor_start = 0x04;
// A start line with bit 5 set hides the cursor.
constexpr uint8_t hidden_cursor_start = 0x27;

void place_cursor(uint16_t shape) {
    screen_put_bios_cursor();
    if (shape != screen.cursor_shape) {
        bios_set_cursor_shape(uint8_t(shape >> 8), uint8_t(shape));
        screen.cursor_shape = shape;
    }
}

}  // namespace

uint8_t cursor_end_line() { return display().monochrome ? mono_cursor_line : colour_cursor_line; }

void show_cursor(CursorShape shape) {
    prepare_screen();
    uint8_t start = shape == CursorShape::insert ? insert_cursor_start : cursor_end_line();
    place_cursor(uint16_t(start << 8 | cursor_end_line()));
}

void hide_cursor() {
    prepare_screen();
    place_cursor(uint16_t(hidden_cursor_start << 8 | cursor_end_line()));
}
