// How a native program's run ends, whatever the system: the exit code and
// what it tells on standard error.
#pragma once

#include <functional>
#include <string>

#include "platform/virtual/machine.h"

namespace native {

struct Verdict {
    int exit_code;
    std::string failure;  // empty: nothing to tell
};

// The run's end: the program's exit code and what stopped it (empty when
// it ended itself), the system's text of a failed write to standard output
// (empty when none failed), and the file the run changed (empty when none).
Verdict verdict(int exit_code, std::string failure, const std::string& output_error, const std::string& changed);

// What a run's end leaves to tell once the system's parts are given back:
// the system's text of standard output's failure (empty when none) and the
// file the run changed (empty when none).
struct RunEnd {
    std::string output_error;
    std::string changed;
};

// Runs the program on the machine until it ends, then gives back the
// system's parts (give_back), reports the verdict's failure and gives the
// process's exit code. At the program's own end the process leaves at once:
// nothing is held that the system does not take back.
int run_program(virt::Machine& m, const std::function<RunEnd()>& give_back,
                const std::function<void(const std::string& failure)>& report);

}  // namespace native
