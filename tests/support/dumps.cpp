/*
 * Decodes the bytes that the DOS tools wrote and condenses them into one Outcome. Each parser
 * first throws on a dump too short for its fixed fields, then reads them by position. The outcome
 * takes its text and cursor from the screen after the run, and compares that dump with the earlier
 * one to tell what was given back.
 */
#include "tests/support/dumps.h"

#include <algorithm>
#include <stdexcept>

namespace test {

std::string row_text(const std::vector<uint16_t>& cells, int columns, int r) {
    std::string s;
    for (int c = 0; c < columns; ++c) {
        size_t i = size_t((r - 1) * columns + c);
        s += i < cells.size() ? char(cells[i] & 0xFF) : ' ';
    }
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole string
    // goes.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string ScreenDump::row(int r) const {
    if (r < 1 || r > rows) return {};
    return row_text(cells, columns, r);
}

ScreenDump parse_screen_dump(const std::vector<uint8_t>& d) {
    if (d.size() < 8) throw std::runtime_error("screen dump too short");
    ScreenDump s;
    s.mode = d[0];
    s.columns = d[1];
    s.rows = d[2];
    s.page = d[3];
    s.cursor_row = d[4] + 1;
    s.cursor_col = d[5] + 1;
    s.cursor_start = d[6];
    s.cursor_end = d[7];
    // Low byte first: 41h 07h becomes 0741h. An odd last byte is dropped.
    for (size_t i = 8; i + 1 < d.size(); i += 2) s.cells.push_back(uint16_t(d[i] | d[i + 1] << 8));
    return s;
}

StateDump parse_state_dump(const std::vector<uint8_t>& d) {
    if (d.size() < 22) throw std::runtime_error("state dump too short");
    StateDump s;
    // Shifting an int left by 24 could reach the sign bit, so the top byte is widened first.
    for (size_t v = 0; v < 5; ++v)
        s.vectors[v] = uint32_t(d[4 * v] | d[4 * v + 1] << 8 | d[4 * v + 2] << 16 | uint32_t(d[4 * v + 3]) << 24);
    s.break_checking = d[20];
    s.bios_break = d[21] != 0;
    // A dump of 22 to 37 bytes leaves watch at its zeros.
    if (d.size() >= 38) std::copy(d.begin() + 22, d.begin() + 38, s.watch);
    return s;
}

Outcome outcome_of_dumps(int exit_code, const ScreenDump& screen, const ScreenDump& before,
                         const std::optional<StateDump>& state, const std::optional<StateDump>& state_before) {
    Outcome o;
    o.exit_code = exit_code;
    for (int r = 1; r <= screen.rows; ++r) o.rows.push_back(screen.row(r));
    o.cursor = {screen.cursor_row, screen.cursor_col};
    o.mode = screen.mode;
    o.columns = screen.columns;
    o.cells = screen.cells;
    o.mode_back = screen.mode == before.mode && screen.columns == before.columns && screen.rows == before.rows;
    o.cursor_shape_back = screen.cursor_start == before.cursor_start && screen.cursor_end == before.cursor_end;
    // Without both dumps these three keep the defaults of Outcome.
    if (state && state_before) {
        o.vectors_back = std::equal(std::begin(state->vectors), std::end(state->vectors), std::begin(state_before->vectors));
        o.break_checking_back = state->break_checking == state_before->break_checking;
        o.bios_break_clear = !state->bios_break;
    }
    return o;
}

}  // namespace test
