#include "platform/native/mirror.h"

#include <algorithm>

#include "platform/native/cp437.h"

namespace native {

namespace {

constexpr uint16_t blank = 0x0720;
// CGA colour numbers to ANSI ones (blue and red, cyan and brown swap).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Cells between two changes that are cheaper to send again than to move over.
constexpr int longest_rewrite = 4;
// DECSCUSR: a blinking block for the insert shape.
constexpr int style_block = 1;

}  // namespace

Mirror::Mirror(TerminalCaps caps, bool relative)
    : caps_(std::move(caps)),
      relative_(relative && caps_.cursor_up && caps_.cursor_down && caps_.cursor_left && caps_.cursor_right) {}

std::string Mirror::move_cursor(int from_row, int from_col, int row, int col) const {
    if (!relative_ || from_row < 0) return caps_.move(row, col);
    // By the same distances as on the screen, so that every cell keeps one
    // place on the terminal.
    std::string out;
    if (row > from_row) out += caps_.cursor_down(row - from_row);
    if (row < from_row) out += caps_.cursor_up(from_row - row);
    if (from_col < 0) {  // past the last column: the start of the row
        out += "\r";
        from_col = 0;
    }
    if (col > from_col) out += caps_.cursor_right(col - from_col);
    if (col < from_col) out += caps_.cursor_left(from_col - col);
    return out;
}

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
        out += move_cursor(row_, col_, row, col);
        row_ = row;
        col_ = col;
    }
    put_attribute(uint8_t(cell >> 8), out);
    if (caps_.glyphs) out += (*caps_.glyphs)[uint8_t(cell)];
    else out += cp437_glyph(uint8_t(cell));
    shadow_[size_t(row * shadow_columns_ + col)] = cell;
    if (relative_) {
        drawn_cells_.push_back({row, col});
        lowest_drawn_row_ = std::max(lowest_drawn_row_, row);
    }
    // After the last column the terminal's cursor position is its own
    // affair; a relative move takes it as still on that row.
    if (++col_ >= caps_.columns) {
        col_ = -1;
        if (!relative_) row_ = -1;
    }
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
        anchor_row_ = anchor_col_ = lowest_drawn_row_ = 0;
        drawn_cells_.clear();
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
            // Shared, the rows above the other writer's cursor hold its lines.
            if (relative_ && row < anchor_row_) {
                shadow_[size_t(row * s.columns + col)] = cell;
                continue;
            }
            if (caps_.last_cell_scrolls && row == caps_.rows - 1 && col == caps_.columns - 1) continue;
            // A short run of unchanged cells on the same row is sent again
            // rather than moved over.
            if (row_ == row && col_ >= 0 && col_ < col && col - col_ <= longest_rewrite) {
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
    // Shared, the cursor follows the screen's only to rows that are drawn
    // on: below them a move may need the line feed (a scroll) that is the
    // other writer's to make.
    if ((row_ != row || col_ != col) && !(relative_ && row > lowest_drawn_row_)) {
        out += move_cursor(row_, col_, row, col);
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

std::string Mirror::hand_over(const ScreenImage& s) {
    if (!relative_ || !drawn_ || s.rows != shadow_rows_ || s.columns != shadow_columns_) {
        std::string out = update(s);
        if (relative_) take_as_shown(s);
        return out;
    }
    std::string out;
    std::sort(drawn_cells_.begin(), drawn_cells_.end());
    drawn_cells_.erase(std::unique(drawn_cells_.begin(), drawn_cells_.end()), drawn_cells_.end());
    for (auto [row, col] : drawn_cells_) {
        if (row_ != row || col_ != col) out += move_cursor(row_, col_, row, col);
        put_attribute(0x07, out);
        out += ' ';
        row_ = row;
        col_ = col + 1 < caps_.columns ? col + 1 : -1;
    }
    out += move_cursor(row_, col_, anchor_row_, anchor_col_);
    take_as_shown(s);
    return out;
}

void Mirror::take_as_shown(const ScreenImage& s) {
    shadow_ = s.cells;
    row_ = anchor_row_ = cursor_row_ = std::min(s.cursor_row, caps_.rows - 1);
    col_ = anchor_col_ = cursor_col_ = std::min(s.cursor_col, caps_.columns - 1);
    drawn_cells_.clear();
    lowest_drawn_row_ = anchor_row_;
}

bool Mirror::blank_from(int row, int col) const {
    for (int c = col; c < std::min(shadow_columns_, caps_.columns); ++c) {
        uint8_t ch = uint8_t(shadow_[size_t(row * shadow_columns_ + c)]);
        if (ch != ' ' && ch != 0) return false;
    }
    return true;
}

std::string Mirror::to_fresh_line() const {
    // Shared, the lines are the other writer's, and so is where they end.
    if (!drawn_ || relative_) return {};
    int row = cursor_row_;
    if (cursor_col_ == 0 && blank_from(row, 0)) return {};
    // Below the last row with text, from the cursor's row on; a line feed
    // scrolls when that is the terminal's last row.
    int last = row;
    for (int r = row + 1; r < std::min(shadow_rows_, caps_.rows); ++r)
        if (!blank_from(r, 0)) last = r;
    return move_cursor(row, cursor_col_, last, 0) + "\r\n";
}

std::string Mirror::give_back() const {
    std::string out = caps_.attributes_off + to_fresh_line();
    if (shape_ != Shape::own) out += caps_.cursor_style_reset;
    out += caps_.cursor_visible;
    return out;
}

}  // namespace native
