// A terminal as the mirror's escape sequences drive it: a grid of glyphs
// and a cursor. It takes only the sequences that mirror_fuzz hands the
// mirror, and says so when anything else arrives.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

class TerminalModel {
public:
    TerminalModel(int rows, int columns);

    // Takes what the mirror sent; false, with the reason, at a byte that
    // no terminal should get: a control byte outside an escape sequence,
    // or a sequence the mirror was not given. Line ends only when allowed.
    bool take(const std::string& bytes, bool line_ends_allowed, std::string& why);

    const std::string& glyph(int row, int col) const { return cells_[size_t(row * columns_ + col)]; }
    int row() const { return row_; }
    int col() const { return col_; }

private:
    void put(const std::string& glyph);
    void line_feed();
    bool sequence(const std::string& params, char final, std::string& why);

    int rows_, columns_;
    std::vector<std::string> cells_;
    int row_ = 0, col_ = 0;
    bool pending_wrap_ = false;
};

}  // namespace fuzz
