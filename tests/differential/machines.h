// The machines a generated run is played on, what each can stage, and what
// a user can see and keep afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace differential {

enum class Machine { model, dosbox, freedos };
constexpr Machine all_machines[] = {Machine::model, Machine::dosbox, Machine::freedos};
const char* machine_name(Machine m);  // as the scenario's runners: line names it
bool can_stage(Machine m, const test::Scenario& s);

struct Outcome {
    bool finished = false;  // the run ended by itself
    std::string failure;    // why it did not, or what went wrong staging it
    int exit_code = -1;
    uint8_t mode = 0, columns = 0, rows = 0;
    int cursor_row = 0, cursor_col = 0;  // from 1
    std::vector<uint16_t> cells;         // character | attribute << 8, row by row
    std::string output;                  // redirected standard output
    size_t unread_keys = 0;              // typed, never taken (the model only)
    // QBASIC.EXE afterwards.
    bool file_absent = false, file_folder = false;
    std::vector<uint8_t> file;
    // Given back to DOS as it was before the run; unset where the machine
    // cannot tell.
    std::optional<bool> vectors_back, break_flag_back, mode_back, cursor_shape_back;

    std::string row(int r) const;  // from 1, trailing blanks removed
};

// The modelled PC as DOSBox's DOS (kernel: off) or as a real kernel with its
// disk buffers and breaks (kernel: on), whatever the scenario says.
Outcome play_model(const test::Scenario& s, bool kernel);
Outcome play_dosbox(const test::Scenario& s);
Outcome play_freedos(const test::Scenario& s);

}  // namespace differential
