// The modelled video BIOS (INT 10h): modes, pages, the cursor, scrolling,
// character writes and the adapter queries. Its state lives in the BIOS
// data area and in screen memory, as on a PC.
#include "platform/virtual/machine.h"

namespace virt {

namespace {

uint8_t mode_columns(uint8_t mode) {
    switch (mode) {
    case 0x00: case 0x01: case 0x04: case 0x05: case 0x0D: case 0x13:
        return 40;
    case 0x54: case 0x55:  // an S3 VGA's 132-column text modes, 43 and 25 rows
        return 132;
    case 0x6A:  // 800 x 600 graphics
        return 100;
    default:
        return 80;
    }
}

// Takes the mode without its keep-screen bit. On the EGA the range ends at 0x10, so 0x11 to 0x13
// pass only on a VGA.
bool mode_supported(Adapter a, uint8_t mode) {
    switch (a) {
    case Adapter::mda:
        return mode == 7;
    case Adapter::cga:
        return mode <= 6;
    case Adapter::ega:
        return mode <= 7 || (mode >= 0x0D && mode <= 0x10);
    case Adapter::vga:
        return mode <= 7 || (mode >= 0x0D && mode <= 0x13) || mode == 0x54 || mode == 0x55 || mode == 0x6A;
    }
    return false;
}

bool ega_or_vga(Adapter a) { return a == Adapter::ega || a == Adapter::vga; }

// Scrolls a window of the active page. Rows and columns count from 0, and bottom and right are
// inside the window.
void scroll_up(Machine& m, uint8_t lines, uint8_t attribute, int top, int left, int bottom, int right) {
    int cols = m.columns();
    // A window larger than the screen is cut to it; a column past the right edge would otherwise
    // land in the next row's cells.
    if (right >= cols) right = cols - 1;
    if (bottom >= m.rows()) bottom = m.rows() - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // Zero stands for blanking the whole window, and so does a count that leaves no row to keep:
    // 25 lines in rows 0 to 24.
    if (lines == 0 || lines >= height) lines = 0;
    uint32_t base = uint32_t(m.text_segment()) * 16 + m.bda16(bios_data::page_offset);
    uint32_t width = uint32_t(right - left + 1);
    auto cell = [&](int row) { return base + 2 * uint32_t(row * cols + left); };
    // Goes from the top down, so that each row is read before it is overwritten. With lines = 1
    // and rows 0 to 24, row 0 takes row 1, and row 24 has no source left and is filled with
    // blanks.
    for (int row = top; row <= bottom; ++row) {
        int from = row + lines;
        if (lines != 0 && from <= bottom) m.memory.copy_in(cell(row), m.memory.data() + cell(from), 2 * width);
        else m.memory.fill16(cell(row), uint16_t(attribute << 8 | ' '), width);
    }
}

}  // namespace

// The mode, columns and row count must be stored before page_size() and text_segment() are called,
// since both work from those stored values.
void Machine::set_display(Adapter a, uint8_t mode, uint8_t rows) {
    adapter = a;
    bda(bios_data::video_mode) = mode;
    bda_store16(bios_data::columns, mode_columns(mode));
    rows_count = rows;
    bda(bios_data::last_row) = uint8_t(rows - 1);
    bda_store16(bios_data::page_size, page_size());
    bda_store16(bios_data::page_offset, 0);
    bda(bios_data::active_page) = 0;
    for (uint8_t p = 0; p < 8; ++p) bda_store16(bios_data::cursor_position(p), 0);
    bda_store16(bios_data::crtc_port, mode == 7 ? 0x3B4 : 0x3D4);
    uint16_t shape = mode == 7 ? 0x0B0C : 0x0607;
    bda(bios_data::cursor_start_line) = uint8_t(shape >> 8);
    bda(bios_data::cursor_end_line) = uint8_t(shape);
    // Blanks 32 KB, not just the first page: 0x4000 cells, each a space (0x20) with attribute
    // 0x07.
    memory.fill16(uint32_t(text_segment()) * 16, 0x0720, 0x4000);
}

// Counts from 0, unlike cell(): row 5, column 10 is stored as 0x050A.
void Machine::set_cursor(uint8_t row, uint8_t col) { bda_store16(bios_data::cursor_position(active_page()), uint16_t(row << 8 | col)); }

void Machine::set_cursor_shape(uint8_t start, uint8_t end) {
    bda(bios_data::cursor_start_line) = start;
    bda(bios_data::cursor_end_line) = end;
}

uint16_t Machine::text_segment() const { return video_mode() == 7 ? bios_data::mono_text_segment : bios_data::color_text_segment; }

// Bytes from one page's start to the next. 80 x 25 gives 0x1000 for 4000 bytes of cells; 80 x 43
// gives 6880 + 256 = 7136.
uint16_t Machine::page_size() const {
    int cols = columns();
    if (rows() == 25) return cols == 40 ? 0x0800 : 0x1000;
    return uint16_t(rows() * cols * 2 + 256);
}

uint8_t Machine::video_mode() const { return bda(bios_data::video_mode); }
uint8_t Machine::columns() const { return uint8_t(bda16(bios_data::columns)); }
uint8_t Machine::rows() const { return rows_count; }
uint8_t Machine::active_page() const { return bda(bios_data::active_page); }
uint8_t Machine::cursor_row() const { return uint8_t(bda16(bios_data::cursor_position(active_page())) >> 8); }
uint8_t Machine::cursor_col() const { return uint8_t(bda16(bios_data::cursor_position(active_page()))); }
uint16_t Machine::cursor_shape() const {
    return uint16_t(bda(bios_data::cursor_start_line) << 8 | bda(bios_data::cursor_end_line));
}

// Row and column count from 1: on 80 columns, row 2, column 3 lies 2 * (80 + 2) = 164 bytes into
// the active page.
uint16_t Machine::cell(int row, int col) const {
    uint32_t at = uint32_t(text_segment()) * 16 + bda16(bios_data::page_offset) + 2 * ((row - 1) * columns() + (col - 1));
    return uint16_t(memory[at + 1] << 8 | memory[at]);
}

std::string Machine::row_text(int row) const {
    std::string s;
    for (int col = 1; col <= columns(); ++col) s += char(cell(row, col) & 0xFF);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Row by row from the top left of the active page, with the character in the low byte and the
// attribute in the high byte, as cell() gives them.
std::vector<uint16_t> Machine::screen_cells() const {
    uint32_t base = uint32_t(text_segment()) * 16 + bda16(bios_data::page_offset);
    std::vector<uint16_t> cells(size_t(rows() * columns()));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t(memory[base + 2 * i] | memory[base + 2 * i + 1] << 8);
    return cells;
}

// DOS console output: at the BIOS cursor of the active page, scrolling the
// whole screen when a line feed meets its last row.
void Machine::teletype(uint8_t ch) {
    uint8_t page = active_page();
    uint8_t row = cursor_row(), col = cursor_col();
    int cols = columns(), last = rows() - 1;
    // Moves only the local row; the cursor is stored once, at the end. On the last row the screen
    // moves instead and the row stays.
    auto line_feed = [&] {
        if (row < last) {
            ++row;
        } else {
            // Read before the scroll moves that cell. The new row takes the attribute at the
            // cursor's column, or at column 0 after a wrap, which resets col first.
            uint8_t attribute = *at(text_segment(), uint16_t(bda16(bios_data::page_offset) + 2 * (row * cols + col) + 1));
            scroll_up(*this, 1, attribute, 0, 0, last, cols - 1);
        }
    };
    switch (ch) {
    case 0x07:
        ++beeps;
        return;
    // Only steps back: the character stays, and column 0 is the limit.
    case 0x08:
        if (col > 0) --col;
        break;
    case 0x0A:
        line_feed();
        break;
    case 0x0D:
        col = 0;
        break;
    default:
        *at(text_segment(), uint16_t(bda16(bios_data::page_offset) + 2 * (row * cols + col))) = ch;
        // Wraps as soon as the last column is written, so a character in the bottom right corner
        // scrolls the screen at once.
        if (++col >= cols) {
            col = 0;
            line_feed();
        }
        break;
    }
    bda_store16(bios_data::cursor_position(page), uint16_t(row << 8 | col));
}

// Answers go back in the registers. A call that the adapter does not support leaves them as they
// were, which is how a program can tell.
void video_service(Machine& m, pc::Regs& r) {
    switch (r.ah) {
    case 0x00: {
        // Bit 7 asks to keep the screen: AL = 0x83 sets mode 3 without clearing.
        uint8_t mode = r.al & 0x7F;
        if (!mode_supported(m.adapter, mode)) return;
        bool clear = !(r.al & 0x80);
        std::vector<uint8_t> keep;
        // set_display() always blanks the text memory, so the 64 KB from 0xB0000 are saved here
        // and put back after it.
        if (!clear) keep.assign(m.memory.data() + 0xB0000, m.memory.data() + 0xC0000);
        m.set_display(m.adapter, mode, 25);
        if (!clear) m.memory.copy_in(0xB0000, keep.data(), uint32_t(keep.size()));
        ++m.mode_sets;
        return;
    }
    case 0x01:
        m.set_cursor_shape(r.ch, r.cl);
        return;
    case 0x02:
        m.bda_store16(bios_data::cursor_position(r.bh), r.dx);
        return;
    case 0x03:
        r.dx = m.bda16(bios_data::cursor_position(r.bh));
        r.ch = m.bda(bios_data::cursor_start_line);
        r.cl = m.bda(bios_data::cursor_end_line);
        return;
    case 0x05: {
        // A CGA has 16 KB: four pages of 0x1000 bytes at 80 columns, eight of 0x0800 at 40.
        uint8_t limit = (m.adapter == Adapter::cga && m.columns() == 80) ? 4 : 8;
        if (r.al >= limit || (m.adapter == Adapter::mda)) return;
        m.bda(bios_data::active_page) = r.al;
        m.bda_store16(bios_data::page_offset, uint16_t(r.al * m.page_size()));
        return;
    }
    case 0x06:
        scroll_up(m, r.al, r.bh, r.ch, r.cl, r.dh, r.dl);
        return;
    case 0x09: {
        uint8_t page = r.bh & 7;
        uint16_t position = m.bda16(bios_data::cursor_position(page));
        int row = position >> 8, col = position & 0xFF;
        int cols = m.columns();
        // Worked out from the page asked for, not from the stored offset, so a page that is not
        // shown can be written too.
        uint16_t base = uint16_t(page * m.page_size());
        // Runs on into the next row but stops at the end of the page: from row 24, column 78 of 80
        // x 25, CX = 5 writes two cells. The cursor does not move.
        for (int i = 0; i < r.cx && row * cols + col + i < cols * m.rows(); ++i) {
            uint8_t* cell = m.at(m.text_segment(), uint16_t(base + 2 * (row * cols + col + i)));
            cell[0] = r.al;
            cell[1] = r.bl;
        }
        return;
    }
    case 0x0F:
        r.al = m.video_mode();
        r.ah = m.columns();
        r.bh = m.active_page();
        return;
    case 0x10:
        if (r.al == 0x02 && ega_or_vga(m.adapter)) {
            ++m.palette_loads;
            // The offset wraps at 64 KB within the segment, as a real-mode address does.
            for (uint16_t i = 0; i < sizeof m.palette; ++i) m.palette[i] = *m.at(r.es, uint16_t(r.dx + i));
        }
        return;
    case 0x11:
        if (r.al == 0x30 && ega_or_vga(m.adapter) && !m.font_call_missing) {
            r.cx = m.adapter == Adapter::vga ? 16 : 14;
            // With 25 rows DL is 24, or 25 when ibm_ega_font_rows is set.
            r.dl = uint8_t(m.ibm_ega_font_rows ? m.rows() : m.rows() - 1);
        }
        return;
    case 0x12:
        // BL changes from 0x10 to 3 only on an EGA or VGA; on the others it comes back unchanged.
        if (r.bl == 0x10 && ega_or_vga(m.adapter)) {
            r.bh = m.video_mode() == 7 ? 1 : 0;
            r.bl = 3;
            r.cx = 0x0009;
        }
        return;
    case 0x1A:
        // A display_code of 0 or more answers for any adapter, ahead of the VGA's own reply. AL =
        // 0x1A tells the caller that the call exists.
        if (r.al == 0x00 && m.display_code >= 0) {
            r.al = 0x1A;
            r.bx = uint16_t(m.display_code);
        } else if (r.al == 0x00 && m.adapter == Adapter::vga) {
            r.al = 0x1A;
            r.bx = m.video_mode() == 7 ? 0x0007 : 0x0008;
        }
        return;
    default:
        return;
    }
}

}  // namespace virt
