// What one whole run of the program left, in the same shape on every
// runner (the modelled PC, DOSBox, FreeDOS, the terminal), and the one check
// of it against what its scenario expects.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scenario.h"

namespace test {

// A file of the run's disk afterwards.
struct FileSeen {
    enum Kind { absent, folder, file } kind = absent;
    std::vector<uint8_t> bytes;
};

struct Outcome {
    int exit_code = -1;
    std::vector<std::string> rows;  // every row of the screen, from row 1
    std::pair<int, int> cursor;     // row, column from 1
    std::string output;             // what went to redirected standard output
    // The console input that DOS still held for the next program, where the
    // runner can read it.
    std::optional<std::string> input_left;
    // The segment the program was loaded at, four hex digits, where the
    // runner knows it: the report must name exactly that.
    std::optional<std::string> load_segment;
    std::function<FileSeen(const std::string& name)> file;
    std::string log;  // the runner's own account, shown when the exit code differs

    // Where the runner has them: the screen cell by cell (character |
    // attribute << 8), and whether DOS got back what it had before the run
    // (unset: the runner cannot tell).
    uint8_t mode = 0, columns = 0;
    std::vector<uint16_t> cells;
    std::optional<bool> vectors_back, break_checking_back, mode_back, cursor_shape_back;
    std::optional<bool> bios_break_clear;  // the BIOS's Ctrl-Break flag clear afterwards
};

// The exit code, the screen, the cursor, the output and the files, as far
// as the scenario names them. `expected` is the scenario as this runner
// must meet it (the terminal's output has LF line ends).
void check_outcome(const Scenario& expected, const Outcome& outcome);
// Whether the screen shows what the scenario expects of it already (true
// where it expects nothing): a terminal may draw a run's last output after
// the run has ended, so a runner waits for it before the check.
bool screen_as_expected(const Scenario& expected, const std::vector<std::string>& rows, std::pair<int, int> cursor);

// Bytes with CR, LF and other controls written out, for failure messages.
std::string printable(const std::string& bytes);
// A scenario file's name as a test name: its stem, letters and digits.
std::string scenario_test_name(const std::string& path);

}  // namespace test
