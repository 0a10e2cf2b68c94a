// How a scenario is staged on the bench's kernels, and what its run left:
// one staging for the scenario suite and the differential runs alike.
#pragma once

#include <memory>
#include <string>

#include "tests/freedos/qemu_run.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace freedos {

// Why the bench cannot stage the scenario on this kernel; empty when it can.
std::string cannot_stage(const test::Scenario& s, Kernel kernel);
// The scenario's run, set up with its disk, files, keys and steps; program
// is the command that starts the program, without its arguments.
std::unique_ptr<Run> stage(const test::Scenario& s, Kernel kernel, const std::string& program = "A:\\FILTMEND");
// The run's outcome, its files read from the data disk.
test::Outcome outcome_of(const Run& run, const Result& r);

}  // namespace freedos
