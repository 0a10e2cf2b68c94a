#include "platform/host/mirror.h"

#include <algorithm>

#include "platform/host/cp437.h"

namespace host {

namespace {

constexpr uint16_t blank = 0x0720;
// CGA colour numbers to ANSI ones (blue and red, cyan and brown swap).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Cells between two changes that are cheaper to send again than to move over.
constexpr int longest_rewrite = 4;
// DECSCUSR: a blinking block for the insert shape.
constexpr int style_block = 1;

}  // namespace

Mirror::Mirror(TerminalCaps caps) : m_caps(std::move(caps)) {}

void Mirror::resize(int rows, int columns) {
    m_caps.rows = rows;
    m_caps.columns = columns;
    m_drawn = false;
}

void Mirror::put_attribute(uint8_t a, std::string& out) {
    if (m_attribute == a) return;
    out += m_caps.attributes_off;
    if (a != 0x07) {
        if (a & 0x08) out += m_caps.bold;
        if (a & 0x80) out += m_caps.blink;
        if ((a & 0x77) != 0x07 && m_caps.foreground && m_caps.background) {
            out += m_caps.foreground(ansi_colour[a & 7]);
            out += m_caps.background(ansi_colour[(a >> 4) & 7]);
        }
    }
    m_attribute = a;
}

void Mirror::put_cell(int row, int col, uint16_t cell, std::string& out) {
    if (m_row != row || m_col != col) {
        out += m_caps.move(row, col);
        m_row = row;
        m_col = col;
    }
    put_attribute(uint8_t(cell >> 8), out);
    out += cp437_glyph(uint8_t(cell));
    m_shadow[size_t(row * m_shadow_columns + col)] = cell;
    // After the last column the terminal's cursor position is its own affair.
    if (++m_col >= m_caps.columns) m_row = m_col = -1;
}

std::string Mirror::update(const ScreenImage& s) {
    std::string out;
    if (!m_drawn || s.rows != m_shadow_rows || s.columns != m_shadow_columns) {
        m_shadow.assign(size_t(s.rows * s.columns), blank);
        m_shadow_rows = s.rows;
        m_shadow_columns = s.columns;
        out += m_caps.attributes_off;
        out += m_caps.clear;
        m_attribute = 0x07;
        m_row = m_col = 0;
        m_cursor_visible = -1;
        if (m_shape_changed) m_shape = Shape::unknown;  // a stop may have reset it
        m_drawn = true;
    }

    int rows = std::min(s.rows, m_caps.rows), columns = std::min(s.columns, m_caps.columns);
    std::string cells;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            uint16_t cell = s.cells[size_t(row * s.columns + col)];
            if (cell == m_shadow[size_t(row * s.columns + col)]) continue;
            if (m_caps.last_cell_scrolls && row == m_caps.rows - 1 && col == m_caps.columns - 1) continue;
            // A short run of unchanged cells on the same row is sent again
            // rather than moved over.
            if (m_row == row && m_col < col && col - m_col <= longest_rewrite) {
                for (int c = m_col; c < col; ++c) put_cell(row, c, m_shadow[size_t(row * s.columns + c)], cells);
            }
            put_cell(row, col, cell, cells);
        }
    }

    bool visible = s.cursor_visible;
    if (!cells.empty() && m_cursor_visible != 0) {
        out += m_caps.cursor_hidden;
        m_cursor_visible = 0;
    }
    out += cells;
    int row = std::min(s.cursor_row, m_caps.rows - 1), col = std::min(s.cursor_col, m_caps.columns - 1);
    if (m_row != row || m_col != col) {
        out += m_caps.move(row, col);
        m_row = row;
        m_col = col;
    }
    m_cursor_row = row;
    m_cursor_col = col;
    Shape shape = s.cursor_block ? Shape::block : Shape::own;
    if (visible && m_caps.cursor_style && m_shape != shape && (shape == Shape::block || m_shape_changed)) {
        out += shape == Shape::block ? m_caps.cursor_style(style_block) : m_caps.cursor_style_reset;
        m_shape = shape;
        m_shape_changed = true;
    }
    if (m_cursor_visible != int(visible)) {
        out += visible ? m_caps.cursor_visible : m_caps.cursor_hidden;
        m_cursor_visible = visible;
    }
    return out;
}

bool Mirror::blank_from(int row, int col) const {
    for (int c = col; c < std::min(m_shadow_columns, m_caps.columns); ++c) {
        uint8_t ch = uint8_t(m_shadow[size_t(row * m_shadow_columns + c)]);
        if (ch != ' ' && ch != 0) return false;
    }
    return true;
}

std::string Mirror::to_fresh_line() const {
    if (!m_drawn) return {};
    int row = m_cursor_row;
    if (m_cursor_col == 0 && blank_from(row, 0)) return {};
    // Below the last row with text, from the cursor's row on; a line feed
    // scrolls when that is the terminal's last row.
    int last = row;
    for (int r = row + 1; r < std::min(m_shadow_rows, m_caps.rows); ++r)
        if (!blank_from(r, 0)) last = r;
    return m_caps.move(last, 0) + "\r\n";
}

std::string Mirror::give_back() const {
    std::string out = m_caps.attributes_off + to_fresh_line();
    if (m_shape != Shape::own) out += m_caps.cursor_style_reset;
    out += m_caps.cursor_visible;
    return out;
}

}  // namespace host
