// How a scenario is staged under DOSBox, and what its run left: one staging
// for the scenario suite and the differential runs alike.
#pragma once

#include <string>

#include "tests/dosbox/dosbox_run.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace dosbox {

// Why DOSBox cannot stage the scenario; empty when it can.
std::string cannot_stage(const test::Scenario& s);
// The scenario's set-up on the run, the state recorded before and after;
// program is the command that starts the program, without its arguments.
void stage(Run& run, const test::Scenario& s, const std::string& program = "FILTMEND");
// The run's outcome, its files read from drive C:.
test::Outcome outcome_of(const Run& run, const Result& r);

}  // namespace dosbox
