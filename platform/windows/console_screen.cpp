#include "platform/windows/console_screen.h"

#include <windows.h>

#include <string>

#include "platform/native/cp437.h"

namespace windows {

using namespace native;  // the parts every native program shares

namespace {

// The glyph of a screen cell's character as one UTF-16 unit (all of the
// PC's glyphs are in the Basic Multilingual Plane).
wchar_t glyph(uint8_t code) {
    std::string_view s = cp437_glyph(code);
    auto b = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
    if (s.size() == 1) return wchar_t(b(0));
    if (s.size() == 2) return wchar_t((b(0) & 0x1F) << 6 | (b(1) & 0x3F));
    return wchar_t((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
}

// The console's attributes are the PC's: foreground in bits 0-3, background
// in bits 4-6; bit 7, the PC's blink, is the bright background that a
// console shows in its place.
WORD console_attribute(uint16_t cell) { return WORD(cell >> 8); }

bool blank(uint16_t cell) {
    uint8_t ch = uint8_t(cell), background = uint8_t(cell >> 12) & 7;
    return (ch == 0 || ch == ' ' || ch == 0xFF) && background == 0;
}

}  // namespace

bool ConsoleScreen::open(void* out, bool shared) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return false;
    out_ = out;
    shared_ = shared;
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    columns_ = info.srWindow.Right - info.srWindow.Left + 1;
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    attributes_ = info.wAttributes;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(out, &cursor)) {
        cursor_size_ = cursor.dwSize;
        cursor_was_visible_ = cursor.bVisible;
    }
    DWORD mode;
    if (GetConsoleMode(out, &mode)) output_mode_ = mode;
    output_cp_ = GetConsoleOutputCP();
    // Text that reaches the console otherwise (a report on standard error)
    // wraps and ends its lines as usual.
    SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    SetConsoleOutputCP(437);
    wchar_t title[1024];
    DWORD n = GetConsoleTitleW(title, 1024);
    if (n > 0 && n < 1024) title_.assign(title, n);
    return true;
}

void ConsoleScreen::show_title() {
    if (out_ && !given_back_) SetConsoleTitleW(L"FILTMEND");
}

void ConsoleScreen::draw(const ScreenImage& s) {
    if (!out_ || given_back_) return;
    if (shared_) return draw_shared(s);
    int rows = std::min(s.rows, rows_), columns = std::min(s.columns, columns_);
    if (!drawn_) {
        DWORD written;
        for (int r = 0; r < rows_; ++r) {
            COORD at = {left_, SHORT(top_ + r)};
            FillConsoleOutputCharacterW(out_, L' ', DWORD(columns_), at, &written);
            FillConsoleOutputAttribute(out_, attributes_, DWORD(columns_), at, &written);
        }
        shadow_.assign(size_t(s.rows * s.columns), 0x0720);
        shadow_columns_ = s.columns;
        drawn_ = true;
    }
    std::vector<CHAR_INFO> line(static_cast<size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        bool changed = false;
        for (int c = 0; c < columns; ++c) {
            uint16_t cell = s.cells[size_t(r * s.columns + c)];
            uint16_t& old = shadow_[size_t(r * shadow_columns_ + c)];
            changed |= cell != old;
            old = cell;
            line[size_t(c)].Char.UnicodeChar = glyph(uint8_t(cell));
            line[size_t(c)].Attributes = console_attribute(cell);
        }
        if (!changed) continue;
        SMALL_RECT area = {left_, SHORT(top_ + r), SHORT(left_ + columns - 1), SHORT(top_ + r)};
        WriteConsoleOutputW(out_, line.data(), COORD{SHORT(columns), 1}, COORD{0, 0}, &area);
    }
    drawn_rows_ = rows;
    drawn_columns_ = columns;
    screen_row_ = s.cursor_row;
    screen_col_ = s.cursor_col;

    show_cursor(s, s.cursor_visible && s.cursor_row < rows && s.cursor_col < columns, left_ + s.cursor_col,
                top_ + s.cursor_row);
}

void ConsoleScreen::show_cursor(const ScreenImage& s, bool visible, int x, int y) {
    if (visible != bool(cursor_visible_) || int(s.cursor_block) != cursor_block_ || cursor_visible_ < 0) {
        CONSOLE_CURSOR_INFO cursor = {s.cursor_block ? 100u : DWORD(cursor_size_), visible};
        SetConsoleCursorInfo(out_, &cursor);
        cursor_visible_ = visible;
        cursor_block_ = s.cursor_block;
    }
    if (visible && x >= 0 && (s.cursor_row != cursor_row_ || s.cursor_col != cursor_col_)) {
        SetConsoleCursorPosition(out_, COORD{SHORT(x), SHORT(y)});
        cursor_row_ = s.cursor_row;
        cursor_col_ = s.cursor_col;
    }
}

bool ConsoleScreen::anchor() {
    if (anchored_) return true;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
    anchor_x_ = info.dwCursorPosition.X;
    anchor_y_ = info.dwCursorPosition.Y;
    buffer_columns_ = info.dwSize.X;
    buffer_rows_ = info.dwSize.Y;
    anchored_ = true;
    return true;
}

void ConsoleScreen::take_as_shown(const ScreenImage& s) {
    shadow_ = s.cells;
    shadow_columns_ = s.columns;
    anchor_row_ = lowest_drawn_row_ = cursor_row_ = s.cursor_row;
    anchor_col_ = cursor_col_ = s.cursor_col;
    anchored_ = false;
    covered_.clear();
    drawn_ = true;
}

void ConsoleScreen::draw_shared(const ScreenImage& s) {
    // What the screen shows at first is in the other program's output.
    if (!drawn_ || s.cells.size() != shadow_.size() || s.columns != shadow_columns_) {
        take_as_shown(s);
        show_cursor(s, s.cursor_visible, -1, 0);
        return;
    }
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            size_t i = size_t(r * s.columns + c);
            if (s.cells[i] == shadow_[i]) continue;
            shadow_[i] = s.cells[i];
            if (r < anchor_row_ || !anchor()) continue;  // the other program's lines
            int x = anchor_x_ + c - anchor_col_, y = anchor_y_ + r - anchor_row_;
            if (x < 0 || x >= buffer_columns_ || y >= buffer_rows_) continue;
            COORD at = {SHORT(x), SHORT(y)};
            bool known = false;
            for (const Covered& k : covered_) known |= k.x == at.X && k.y == at.Y;
            CHAR_INFO cell;
            SMALL_RECT area = {at.X, at.Y, at.X, at.Y};
            if (!known && ReadConsoleOutputW(out_, &cell, COORD{1, 1}, COORD{0, 0}, &area))
                covered_.push_back({at.X, at.Y, cell.Char.UnicodeChar, cell.Attributes});
            cell.Char.UnicodeChar = glyph(uint8_t(s.cells[i]));
            cell.Attributes = console_attribute(s.cells[i]);
            area = {at.X, at.Y, at.X, at.Y};
            WriteConsoleOutputW(out_, &cell, COORD{1, 1}, COORD{0, 0}, &area);
            lowest_drawn_row_ = std::max(lowest_drawn_row_, r);
        }
    }
    // The cursor follows the screen's only over rows drawn on: below them a
    // move may need the line feed (a scroll) that is the other program's.
    bool moves = s.cursor_visible && (s.cursor_row != cursor_row_ || s.cursor_col != cursor_col_) &&
                 s.cursor_row >= anchor_row_ && s.cursor_row <= lowest_drawn_row_ && anchor();
    int x = anchor_x_ + s.cursor_col - anchor_col_, y = anchor_y_ + s.cursor_row - anchor_row_;
    if (!moves || x < 0 || x >= buffer_columns_ || y >= buffer_rows_) x = -1;
    show_cursor(s, s.cursor_visible, x, y);
}

void ConsoleScreen::take_back_shared() {
    for (const Covered& k : covered_) {
        CHAR_INFO cell;
        cell.Char.UnicodeChar = k.character;
        cell.Attributes = k.attributes;
        SMALL_RECT area = {k.x, k.y, k.x, k.y};
        WriteConsoleOutputW(out_, &cell, COORD{1, 1}, COORD{0, 0}, &area);
    }
    covered_.clear();
    // Only once the program has drawn or moved the cursor: until then the
    // cursor is the other program's, which may be writing.
    if (anchored_) SetConsoleCursorPosition(out_, COORD{anchor_x_, anchor_y_});
}

void ConsoleScreen::hand_over(const ScreenImage& s) {
    if (!out_ || given_back_) return;
    if (!shared_ || !drawn_) return draw(s);
    take_back_shared();
    take_as_shown(s);
}

void ConsoleScreen::give_back() {
    if (!out_ || given_back_) return;
    given_back_ = true;
    CONSOLE_CURSOR_INFO cursor = {DWORD(cursor_size_), cursor_was_visible_};
    SetConsoleCursorInfo(out_, &cursor);
    SetConsoleTextAttribute(out_, attributes_);
    SetConsoleOutputCP(output_cp_);
    SetConsoleMode(out_, output_mode_);
    SetConsoleTitleW(title_.c_str());
    // Shared, the lines are the other program's, and so is where they end.
    if (shared_) return take_back_shared();
    if (!drawn_) return;
    // At the start of an empty line: the cursor's own when it is at the
    // start of a blank row, else below the last row with text from the
    // cursor's row on. At the window's bottom the line end scrolls the
    // buffer, as the console does for any output.
    auto row_blank = [&](int r) {
        for (int c = 0; c < drawn_columns_; ++c)
            if (!blank(shadow_[size_t(r * shadow_columns_ + c)])) return false;
        return true;
    };
    int row = std::min(screen_row_, drawn_rows_ - 1);
    bool fresh = screen_col_ == 0 && row_blank(row);
    int last = row;
    for (int r = row + 1; r < drawn_rows_; ++r)
        if (!row_blank(r)) last = r;
    SetConsoleCursorPosition(out_, COORD{left_, SHORT(top_ + (fresh ? row : last))});
    DWORD written;
    if (!fresh) WriteConsoleW(out_, L"\r\n", 2, &written, nullptr);
}

void beep() {
    constexpr DWORD pitch_hz = 896, length_ms = 200;  // the pitch of the PC BIOS's bell
    Beep(pitch_hz, length_ms);
}

}  // namespace windows
