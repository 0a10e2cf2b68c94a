#include "platform/native/mirror.h"

#include <algorithm>

#include "platform/native/cp437.h"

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

Mirror::Mirror(TerminalCaps caps) : caps_(std::move(caps)) {}

void Mirror::resize(int rows, int columns) {
    caps_.rows = rows;
    caps_.columns = columns;
    drawn_ = false;
}

void Mirror::put_attribute(uint8_t a, std::string& out) {
    if (attribute_ == a) return;
    out += caps_.attributes_off;
    if (a != 0x07) {
        if (a & 0x08) out += caps_.bold;
        if (a & 0x80) out += caps_.blink;
        if ((a & 0x77) != 0x07 && caps_.foreground && caps_.background) {
            out += caps_.foreground(ansi_colour[a & 7]);
            out += caps_.background(ansi_colour[(a >> 4) & 7]);
        }
    }
    attribute_ = a;
}

void Mirror::put_cell(int row, int col, uint16_t cell, std::string& out) {
    if (row_ != row || col_ != col) {
        out += caps_.move(row, col);
        row_ = row;
        col_ = col;
    }
    put_attribute(uint8_t(cell >> 8), out);
    out += cp437_glyph(uint8_t(cell));
    shadow_[size_t(row * shadow_columns_ + col)] = cell;
    // After the last column the terminal's cursor position is its own affair.
    if (++col_ >= caps_.columns) row_ = col_ = -1;
}

std::string Mirror::update(const ScreenImage& s) {
    std::string out;
    if (!drawn_ || s.rows != shadow_rows_ || s.columns != shadow_columns_) {
        shadow_.assign(size_t(s.rows * s.columns), blank);
        shadow_rows_ = s.rows;
        shadow_columns_ = s.columns;
        out += caps_.attributes_off;
        out += caps_.clear;
        attribute_ = 0x07;
        row_ = col_ = 0;
        cursor_visible_ = -1;
        if (shape_changed_) shape_ = Shape::unknown;  // a stop may have reset it
        drawn_ = true;
    }

    int rows = std::min(s.rows, caps_.rows), columns = std::min(s.columns, caps_.columns);
    std::string cells;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            uint16_t cell = s.cells[size_t(row * s.columns + col)];
            if (cell == shadow_[size_t(row * s.columns + col)]) continue;
            if (caps_.last_cell_scrolls && row == caps_.rows - 1 && col == caps_.columns - 1) continue;
            // A short run of unchanged cells on the same row is sent again
            // rather than moved over.
            if (row_ == row && col_ < col && col - col_ <= longest_rewrite) {
                for (int c = col_; c < col; ++c) put_cell(row, c, shadow_[size_t(row * s.columns + c)], cells);
            }
            put_cell(row, col, cell, cells);
        }
    }

    bool visible = s.cursor_visible;
    if (!cells.empty() && cursor_visible_ != 0) {
        out += caps_.cursor_hidden;
        cursor_visible_ = 0;
    }
    out += cells;
    int row = std::min(s.cursor_row, caps_.rows - 1), col = std::min(s.cursor_col, caps_.columns - 1);
    if (row_ != row || col_ != col) {
        out += caps_.move(row, col);
        row_ = row;
        col_ = col;
    }
    cursor_row_ = row;
    cursor_col_ = col;
    Shape shape = s.cursor_block ? Shape::block : Shape::own;
    if (visible && caps_.cursor_style && shape_ != shape && (shape == Shape::block || shape_changed_)) {
        out += shape == Shape::block ? caps_.cursor_style(style_block) : caps_.cursor_style_reset;
        shape_ = shape;
        shape_changed_ = true;
    }
    if (cursor_visible_ != int(visible)) {
        out += visible ? caps_.cursor_visible : caps_.cursor_hidden;
        cursor_visible_ = visible;
    }
    return out;
}

bool Mirror::blank_from(int row, int col) const {
    for (int c = col; c < std::min(shadow_columns_, caps_.columns); ++c) {
        uint8_t ch = uint8_t(shadow_[size_t(row * shadow_columns_ + c)]);
        if (ch != ' ' && ch != 0) return false;
    }
    return true;
}

std::string Mirror::to_fresh_line() const {
    if (!drawn_) return {};
    int row = cursor_row_;
    if (cursor_col_ == 0 && blank_from(row, 0)) return {};
    // Below the last row with text, from the cursor's row on; a line feed
    // scrolls when that is the terminal's last row.
    int last = row;
    for (int r = row + 1; r < std::min(shadow_rows_, caps_.rows); ++r)
        if (!blank_from(r, 0)) last = r;
    return caps_.move(last, 0) + "\r\n";
}

std::string Mirror::give_back() const {
    std::string out = caps_.attributes_off + to_fresh_line();
    if (shape_ != Shape::own) out += caps_.cursor_style_reset;
    out += caps_.cursor_visible;
    return out;
}

}  // namespace host
