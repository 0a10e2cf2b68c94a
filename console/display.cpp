// The display as found at start, made ready before the first change, and
// given back at the end.
#include "console/display.h"

#include "console/routing.h"
#include "console/run_state.h"
#include "console/screen.h"
#include "platform/bios_data.h"
#include "platform/services.h"

namespace {

// console_reset assigns into the same object, so this reference stays good across a reset.
Display& found = console_state.display;

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The 25-row text mode of a display's width.
uint8_t text_mode_for(uint8_t mode, uint8_t columns) {
    if (is_text_mode(mode)) return mode;
    // A graphics mode of 40 columns becomes mode 1, one of 80 columns mode 3.
    return columns <= 40 ? 1 : 3;
}

// Only an EGA or VGA BIOS answers the font call; elsewhere it reads as
// missing, which is 25 rows.
uint8_t screen_rows() {
    uint8_t rows = bios_font_rows();
    if (rows == 26 || rows == 44) --rows;  // the IBM EGA answers the row count, not the last row
    return rows ? rows : 25;
}

void load_palette_if_any() {
    if (found.ega_or_vga) bios_load_default_palette();
}

}  // namespace

const Display& display() { return found; }

void console_start() {
    Display& d = found;
    VideoMode vm = bios_get_mode();
    uint8_t display_code = bios_display_code();
    bool mono_ega = false;
    d.ega_or_vga = display_code ? display_code >= 4 && display_code != 0xFF : bios_ega_present(mono_ega);
    d.monochrome = vm.mode == 7;
    d.segment = d.monochrome ? bios_data::mono_text_segment : bios_data::color_text_segment;
    d.start_mode = vm.mode;
    d.start_columns = vm.columns;
    d.start_page = vm.page;
    d.start_rows = screen_rows();

    d.mode_pending = !is_text_mode(vm.mode) || (vm.columns != 40 && vm.columns != 80) ||
                     (d.start_rows != 25 && d.start_rows != 43 && d.start_rows != 50);
    if (d.mode_pending) {
        d.text_mode = text_mode_for(vm.mode, vm.columns);
        screen_take_size(d.text_mode <= 1 ? 40 : 80, 25);  // modes 0 and 1 have 40 columns
    } else {
        screen_take_size(vm.columns, d.start_rows);
    }
    d.page_offset = uint16_t(vm.page * bios_page_size());

    CursorInfo cursor = bios_get_cursor(vm.page);
    if (cursor.start_line > cursor.end_line) {
        cursor.start_line = cursor_end_line();
        cursor.end_line = cursor_end_line();
    }
    d.start_shape_start = cursor.start_line;
    d.start_shape_end = cursor.end_line;

    uint16_t shape = uint16_t(cursor.start_line << 8 | cursor.end_line);
    if (d.mode_pending) screen_start(1, 1, shape);
    else screen_start(uint8_t(cursor.row + 1), uint8_t(cursor.column + 1), shape);

    routing_start();
}

void prepare_screen() {
    Display& d = found;
    if (d.screen_ready) return;
    d.screen_ready = true;
    if (d.mode_pending) {
        bios_set_mode(d.text_mode);
        bios_select_page(d.start_page);
        d.page_offset = uint16_t(d.start_page * bios_page_size());
        screen_shape_unknown();
    }
    screen_scroll_if_pending();
    load_palette_if_any();
}

// Every end that comes this far has cleared the screen first: the start-up
// refusal and the usage text end before.
void console_end() {
    const Display& d = found;
    VideoMode now = bios_get_mode();
    if (now.mode != d.start_mode || now.columns != d.start_columns || screen_rows() != d.start_rows)
        bios_set_mode(d.start_mode);
    load_palette_if_any();
    screen_put_bios_cursor();
    bios_select_page(d.start_page);
    screen_key_line_off();
    bios_set_cursor_shape(d.start_shape_start, d.start_shape_end);
}
