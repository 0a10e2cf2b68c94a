// The display as found at start, made ready before the first change, and
// given back at the end.
#include "console/screen.h"
#include "platform/services.h"

ConsoleState console;

namespace {

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The 25-row text mode of a display's width.
uint8_t text_mode_for(uint8_t mode, uint8_t columns) {
    if (is_text_mode(mode)) return mode;
    return columns <= 40 ? 1 : 3;
}

uint8_t screen_rows() {
    if (!console.ega_or_vga) return 25;
    uint8_t rows = bios_font_rows();
    if (rows == 26 || rows == 44) --rows;  // the IBM EGA answers the row count, not the last row
    return rows ? rows : 25;
}

bool redirected(DosResult info) {
    if (!info.ok()) return false;
    bool device = info.value & device_info_is_device;
    bool console_device = info.value & (device_info_console_in | device_info_console_out);
    return !device || !console_device;
}

// A read from NUL gives a byte of 0 every time, never the end.
bool null_device(DosResult info) {
    return info.ok() && (info.value & device_info_is_device) && (info.value & device_info_null);
}

// After a mode switch the console takes the width and the rows of the mode
// now set, whatever the start mode had.
void take_screen_size(uint8_t columns, uint8_t rows) {
    ConsoleState& c = console;
    c.text_width = columns;
    c.rows = rows;
    c.window_bottom = uint8_t(rows - 1);
    c.key_line_row = rows;
}

void load_palette_if_any() {
    if (console.ega_or_vga) bios_load_default_palette();
}

}  // namespace

void console_reset() { console = ConsoleState{}; }

void console_start() {
    ConsoleState& c = console;
    VideoMode vm = bios_get_mode();
    uint8_t display = bios_display_code();
    bool mono_ega = false;
    c.ega_or_vga = display ? display >= 4 && display != 0xFF : bios_ega_present(mono_ega);
    c.monochrome = vm.mode == 7;
    c.screen_segment = c.monochrome ? 0xB000 : 0xB800;
    c.start_mode = vm.mode;
    c.start_columns = vm.columns;
    c.start_page = vm.page;
    c.start_rows = screen_rows();

    c.mode_pending = !is_text_mode(vm.mode) || (vm.columns != 40 && vm.columns != 80) ||
                     (c.start_rows != 25 && c.start_rows != 43 && c.start_rows != 50);
    if (c.mode_pending) {
        c.text_mode = text_mode_for(vm.mode, vm.columns);
        take_screen_size(c.text_mode == 1 ? 40 : 80, 25);
    } else {
        take_screen_size(vm.columns, c.start_rows);
    }
    c.window_top = 1;
    c.key_line_on = false;
    c.text_attribute = 0x07;
    c.fill_attribute = 0x07;
    c.redirected_column = 1;
    c.edit_state = EditState::none;
    c.page_offset = uint16_t(vm.page * bios_page_size());

    CursorInfo cursor = bios_get_cursor(vm.page);
    uint8_t normal_line = c.monochrome ? 0x0C : 0x07;
    if (cursor.start_line > cursor.end_line) {
        cursor.start_line = normal_line;
        cursor.end_line = normal_line;
    }
    c.start_shape_start = cursor.start_line;
    c.start_shape_end = cursor.end_line;
    c.shape_set = uint16_t(cursor.start_line << 8 | cursor.end_line);

    c.cursor_row = 1;
    c.cursor_col = 1;
    if (!c.mode_pending) {
        c.cursor_row = uint8_t(cursor.row + 1);
        c.cursor_col = uint8_t(cursor.column + 1);
        if (c.cursor_col > c.text_width) c.cursor_col = c.text_width;
        if (c.cursor_row >= c.key_line_row) {
            c.cursor_row = uint8_t(c.key_line_row - 1);
            c.scroll_pending = true;
        }
    }

    c.stdout_redirected = redirected(dos_device_info(1));
    DosResult input = dos_device_info(0);
    c.stdin_redirected = redirected(input);
    c.stdin_null = null_device(input);
}

void prepare_screen() {
    ConsoleState& c = console;
    if (c.screen_ready) return;
    c.screen_ready = true;
    if (c.mode_pending) {
        bios_set_mode(c.text_mode);
        take_screen_size(bios_get_mode().columns, screen_rows());
        bios_select_page(c.start_page);
        c.page_offset = uint16_t(c.start_page * bios_page_size());
        c.shape_set = 0xFFFF;  // the mode change set a shape of its own
    }
    if (c.scroll_pending) {
        c.scroll_pending = false;
        bios_scroll_up(1, c.fill_attribute,
                       {uint8_t(c.window_top - 1), 0, uint8_t(c.window_bottom - 1), uint8_t(c.text_width - 1)});
    }
    load_palette_if_any();
}

void console_end() {
    ConsoleState& c = console;
    VideoMode now = bios_get_mode();
    if (now.mode != c.start_mode || now.columns != c.start_columns || screen_rows() != c.start_rows)
        bios_set_mode(c.start_mode);
    load_palette_if_any();
    bios_set_cursor(c.start_page, uint8_t(c.cursor_row - 1), uint8_t(c.cursor_col - 1));
    bios_select_page(c.start_page);
    if (c.key_line_on) toggle_key_line();
    bios_set_cursor_shape(c.start_shape_start, c.start_shape_end);
}

namespace {

uint16_t shape_for(CursorShape shape) {
    uint8_t end = console.monochrome ? 0x0C : 0x07;
    uint8_t start = shape == CursorShape::insert ? 0x04 : end;
    return uint16_t(start << 8 | end);
}

void place_cursor(uint16_t shape) {
    ConsoleState& c = console;
    bios_set_cursor(c.start_page, uint8_t(c.cursor_row - 1), uint8_t(c.cursor_col - 1));
    if (shape != c.shape_set) {
        bios_set_cursor_shape(uint8_t(shape >> 8), uint8_t(shape));
        c.shape_set = shape;
    }
}

}  // namespace

void show_cursor(CursorShape shape) {
    prepare_screen();
    place_cursor(shape_for(shape));
}

void hide_cursor() {
    prepare_screen();
    place_cursor(uint16_t(0x2700 | (console.monochrome ? 0x0C : 0x07)));
}
