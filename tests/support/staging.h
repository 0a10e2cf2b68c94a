// Which machine can stage which scenario: one table for every runner (the
// modelled PC, DOSBox, the bench's two kernels, the POSIX terminal, Wine's
// console), which the suites ask before they register a scenario and the
// differential runs before they play one. Which scenarios a runner plays is
// the scenario's own choice (runners:); this says only what the machine can
// set up.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scenario.h"

namespace test {

enum class Stage { model, dosbox, freedos, msdos4, terminal, wine_console };

// Why the machine cannot stage the scenario; "" when it can. The bench's
// kernels differ further where tests/freedos/kernel_differences.cpp says.
std::string cannot_stage(Stage machine, const Scenario& s);

// The displays DOSBox has: a machine for the adapter, SETMODE for the mode
// and the rows.
bool dosbox_has_display(const std::string& adapter, uint8_t mode, uint8_t rows);

}  // namespace test
