#include "platform/native/machine_screen.h"

namespace native {

ScreenImage screen_image(const virt::Machine& m) {
    ScreenImage s;
    s.rows = m.rows();
    s.columns = m.columns();
    s.cells = m.screen_cells();
    s.cursor_row = m.cursor_row();
    s.cursor_col = m.cursor_col();
    uint8_t start = uint8_t(m.cursor_shape() >> 8), end = uint8_t(m.cursor_shape());
    // Bits 5 and 6 of the start line switch the cursor off, as on the PC.
    s.cursor_visible = !(start & 0x60) && (start & 0x1F) <= (end & 0x1F);
    s.cursor_block = (end & 0x1F) - (start & 0x1F) >= 2;
    return s;
}

uint8_t screen_rows(int terminal_rows) {
    if (terminal_rows >= 50) return 50;
    if (terminal_rows >= 43) return 43;
    return 25;
}

}  // namespace native
