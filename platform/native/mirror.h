// The terminal as a mirror of the text screen: a shadow copy of what the
// terminal shows, and only the cells that differ from it are sent again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace native {

// What the mirror sends, as the terminal's description spells it.
struct TerminalCaps {
    std::function<std::string(int row, int col)> move;  // from 0
    std::string clear;                                  // all of it, cursor home
    std::string cursor_hidden, cursor_visible;
    std::function<std::string(int style)> cursor_style;  // DECSCUSR numbers; may be empty
    std::string cursor_style_reset;
    std::string attributes_off, bold, blink;
    std::string ring_bell;  // the line editor's beep
    std::function<std::string(int colour)> foreground, background;  // ANSI 0-7; may be empty
    // By n cells (n >= 1) from where the cursor stands; may be empty.
    std::function<std::string(int n)> cursor_up, cursor_down, cursor_left, cursor_right;
    bool last_cell_scrolls = false;  // a glyph in the bottom-right cell scrolls the terminal
    // The bytes of each PC character in the terminal's character set, each
    // one column; none: UTF-8 (cp437_glyph).
    std::shared_ptr<const std::array<std::string, 256>> glyphs;
    int rows = 25, columns = 80;
};

// The text screen as the BIOS has it: cells of character and attribute.
struct ScreenImage {
    int rows = 25, columns = 80;
    std::vector<uint16_t> cells;  // attribute << 8 | character, row by row
    int cursor_row = 0, cursor_col = 0;  // from 0
    bool cursor_visible = false;
    bool cursor_block = false;  // the insert shape (a taller cursor)
};

class Mirror {
public:
    // relative: another writer shares the terminal's cursor (the reader of
    // a redirected standard output that writes to the same terminal), so
    // the cursor is moved only from where it stands, never to a place on
    // the terminal. What is drawn (the echo) is shown where that writer
    // left the cursor, and taken back by hand_over before it writes again.
    // Absolute moves are used where the terminal has no relative ones.
    explicit Mirror(TerminalCaps caps, bool relative = false);

    // What to send so that the terminal shows the screen; the first update
    // clears the terminal.
    std::string update(const ScreenImage& screen);
    // Before the other writer's next output: relative, the cells drawn
    // since the last hand over are blanked, the cursor goes back to where
    // that writer left it, and the screen as it is now counts as shown (its
    // text is in that output); else the same as update.
    std::string hand_over(const ScreenImage& screen);
    // The terminal's own state again: plain attributes, its cursor shape,
    // the cursor visible, at the start of an empty line (below what the
    // screen shows there; relative, where the other writer leaves it). The
    // screen's lines stay.
    std::string give_back() const;
    // The terminal changed size or shows something else: the next update
    // draws everything, the cursor state included.
    void resize(int rows, int columns);

private:
    void put_attribute(uint8_t attribute, std::string& out);
    void put_cell(int row, int col, uint16_t cell, std::string& out);
    bool blank_from(int row, int col) const;  // as the terminal shows it
    std::string to_fresh_line() const;
    void take_as_shown(const ScreenImage& screen);
    // The cursor from where the terminal has it (a column of -1: not known)
    // to row and col.
    std::string move_cursor(int from_row, int from_col, int row, int col) const;

    TerminalCaps caps_;
    bool relative_;
    std::vector<std::pair<int, int>> drawn_cells_;  // relative: row and column, since the last hand over
    int anchor_row_ = 0, anchor_col_ = 0;           // where the other writer left the cursor
    int lowest_drawn_row_ = 0;                      // the anchor's row, or a lower one drawn on since
    bool drawn_ = false;
    std::vector<uint16_t> shadow_;
    int shadow_rows_ = 0, shadow_columns_ = 0;
    int row_ = -1, col_ = -1;   // the terminal's cursor; -1: not known
    int attribute_ = -1;         // the terminal's attributes; -1: not known
    int cursor_visible_ = -1;    // -1: not known
    int cursor_row_ = 0, cursor_col_ = 0;  // where the screen's cursor was drawn
    // The PC's usual cursor is the terminal's own shape, left alone; only
    // the insert shape (a block) is sent, and the reset after it.
    enum class Shape { own, block, unknown };
    Shape shape_ = Shape::own;
    bool shape_changed_ = false;
};

}  // namespace native
