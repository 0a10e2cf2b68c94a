/*
 * Bytes are replayed onto a grid of glyphs: take cuts them into escape sequences, line ends and
 * UTF-8 characters, and passes these to sequence, line_feed and put, which move the cursor and
 * fill cells. They share the cursor and pending_wrap_, the flag that holds back a wrap until
 * another glyph comes. The first thing refused ends the call with a reason in why, while what came
 * before it stays on the grid.
 */
#include "tests/fuzz/terminal_model.h"

#include <cstdio>

namespace fuzz {

TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(size_t(rows * columns), " ") {}

void TerminalModel::line_feed() {
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // Dropping the first row moves the others up by one; the resize then adds a blank row at the
    // bottom, where the cursor stays.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(size_t(rows_ * columns_), " ");
}

// As xterm: after the last column the cursor waits there, and the next
// glyph goes to the start of the next row.
void TerminalModel::put(const std::string& glyph) {
    // With 80 columns, the 80th glyph leaves col_ at 79 and sets the flag; only the 81st moves to
    // the next row. So filling the bottom right cell does not scroll the screen.
    if (pending_wrap_) {
        pending_wrap_ = false;
        col_ = 0;
        line_feed();
    }
    cells_[size_t(row_ * columns_ + col_)] = glyph;
    if (col_ + 1 < columns_) ++col_;
    else pending_wrap_ = true;
}

bool TerminalModel::sequence(const std::string& params, char final, std::string& why) {
    switch (final) {
    case 'H': {
        int r = 1, c = 1;
        // Empty parameters mean home, 1;1. A lone number such as "5" converts one value, not two,
        // and is refused below.
        if (!params.empty() && std::sscanf(params.c_str(), "%d;%d", &r, &c) != 2) break;
        if (r < 1 || r > rows_ || c < 1 || c > columns_) {
            why = "a move out of the terminal: " + params;
            return false;
        }
        row_ = r - 1;
        col_ = c - 1;
        pending_wrap_ = false;
        return true;
    }
    case 'J':
        if (params != "2") break;
        // Only the cells are blanked; the cursor and a pending wrap stay as they were.
        cells_.assign(cells_.size(), " ");
        return true;
    case 'm':
    case 'q':
        return true;  // attributes, cursor style: no glyphs
    case 'h':
    case 'l':
        if (params == "?25") return true;  // cursor shown, hidden
        break;
    default:
        break;
    }
    why = "an escape sequence the mirror was not given: ESC [" + params + final;
    return false;
}

// Nothing is carried over between calls, so a sequence or a character split across two calls is
// refused.
bool TerminalModel::take(const std::string& bytes, bool line_ends_allowed, std::string& why) {
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = (unsigned char)bytes[i];
        if (b == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return why = "a lone ESC", false;
            size_t j = i + 2;
            std::string params;
            while (j < bytes.size() && ((bytes[j] >= 0x30 && bytes[j] <= 0x3F) || bytes[j] == ' ')) params += bytes[j++];
            if (j >= bytes.size()) return why = "an unfinished escape sequence", false;
            if (params.size() && params.back() == ' ') params.pop_back();  // DECSCUSR's intermediate
            if (!sequence(params, bytes[j], why)) return false;
            i = j + 1;
            continue;
        }
        if (line_ends_allowed && b == '\r') {
            col_ = 0;
            pending_wrap_ = false;
            ++i;
            continue;
        }
        if (line_ends_allowed && b == '\n') {
            // The column is kept: it takes a \r as well to reach the start of the next row.
            line_feed();
            pending_wrap_ = false;
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02Xh", b);
            why = std::string("a control byte sent: ") + hex;
            return false;
        }
        // The lead byte gives the length: E2h means 3 bytes. A continuation byte, 80h to BFh,
        // cannot lead and gives 0.
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > bytes.size()) return why = "a broken UTF-8 sequence", false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)bytes[i + k] & 0xC0) != 0x80) return why = "a broken UTF-8 sequence", false;
        put(bytes.substr(i, n));
        i += n;
    }
    return true;
}

}  // namespace fuzz
