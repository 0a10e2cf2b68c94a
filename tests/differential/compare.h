// What two machines disagree on, and where a run breaks the oracle.
#pragma once

#include <string>
#include <vector>

#include "tests/differential/machines.h"
#include "tests/differential/reference.h"

namespace differential {

struct Difference {
    std::string field;   // exit, screen, cursor, display, output, file, vectors, break, bios-break, mode-back, shape-back
    std::string detail;  // both sides, shown
};

// The model's outcome against another machine's, less the known
// differences of that machine that apply to the scenario.
std::vector<Difference> disagreements(const test::Scenario& s, Machine other, const Outcome& model, const Outcome& seen);
// The file and the exit code against what the set-up decides.
std::vector<Difference> oracle_breaches(const test::Scenario& s, const Expected& e, const Outcome& o);

// The load segment that a fatal error report names, as SSSS.
std::string mask_segment(const std::string& text);
std::string shown(const std::string& bytes);  // C escapes for the unprintable

}  // namespace differential
