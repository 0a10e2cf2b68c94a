// What the test-only DOS tools write after a run, read back the same way by
// the DOSBox and the FreeDOS runners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/outcome.h"

namespace test {

// Row r (from 1) of a screen's cells as text, trailing blanks removed;
// blanks where the cells end.
std::string row_text(const std::vector<uint16_t>& cells, int columns, int r);

// What SCRDUMP.COM wrote: the display state and the cells of the page.
struct ScreenDump {
    uint8_t mode = 0, columns = 0, rows = 0, page = 0;
    int cursor_row = 0, cursor_col = 0;  // from 1
    uint8_t cursor_start = 0, cursor_end = 0;
    std::vector<uint16_t> cells;  // character | attribute << 8

    // Row r (from 1) as text, trailing blanks removed; empty past the end.
    std::string row(int r) const;
};
ScreenDump parse_screen_dump(const std::vector<uint8_t>& bytes);

// What STATE.COM wrote: what a program must give back to DOS, then the
// bytes that PAUSEAT and WATCH keep at 40:F0h (where they ran).
struct StateDump {
    uint32_t vectors[5] = {};  // 00h, 04h, 1Bh, 23h, 24h: segment << 16 | offset
    uint8_t break_checking = 0;
    bool bios_break = false;   // 40:71h bit 7
    uint8_t watch[16] = {};    // 40:F0h to 40:FFh
    static constexpr uint8_t vector_numbers[5] = {0x00, 0x04, 0x1B, 0x23, 0x24};
};
StateDump parse_state_dump(const std::vector<uint8_t>& bytes);

// The one reading of an emulated machine's run as an outcome: the screen
// after it, and what was given back against the dumps made before it.
Outcome outcome_of_dumps(int exit_code, const ScreenDump& screen, const ScreenDump& before,
                         const std::optional<StateDump>& state, const std::optional<StateDump>& state_before);

}  // namespace test
