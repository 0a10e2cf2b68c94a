// The machines a generated run is played on, what each can stage, and what
// a user can see and keep afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace differential {

enum class Machine { model, dosbox, freedos, msdos4 };
constexpr Machine all_machines[] = {Machine::model, Machine::dosbox, Machine::freedos, Machine::msdos4};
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
    std::optional<bool> bios_break_clear;  // the BIOS's Ctrl-Break flag clear afterwards

    std::string row(int r) const;  // from 1, trailing blanks removed
};

// The modelled PC as DOSBox's DOS, as a real kernel with its disk buffers
// and breaks, or as MS-DOS's kernel, whatever the scenario says.
enum class ModelWays { dosbox, kernel, msdos };
Outcome play_model(const test::Scenario& s, ModelWays ways);
// The ways of the model that a machine is compared with.
ModelWays model_ways(Machine m);
Outcome play_dosbox(const test::Scenario& s);
// FreeDOS or MS-DOS 4.00 on QEMU.
Outcome play_kernel(const test::Scenario& s, Machine m);

}  // namespace differential
