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

// Runs the program on the machine until it ends; finish (its exit code, what
// stopped it) makes the process's exit code. At the program's own end the
// process leaves at once: nothing is held that the system does not take back.
int run_program(virt::Machine& m, const std::function<int(int exit_code, const std::string& failure)>& finish);

}  // namespace native
