// The known differences between the machines: quirks of an emulator or a
// kernel, or limits of how the tests stage a run on it, that the program
// does not depend on. Each is written down once, with its reason, and
// applies only where its test says so.
#pragma once

#include "tests/differential/machines.h"

namespace differential {

struct KnownDifference {
    const char* name;
    const char* machines;  // whose quirk it is: "dos", "freedos", "msdos4", "dos freedos msdos4"
    // The field of a Difference it masks; "staging": the machine does not play
    // the run; "load-segment": the segment in a fatal error's report is SSSS.
    const char* field;
    const char* reason;
    // For "staging" the outcomes are not there yet: both null.
    bool (*applies)(const test::Scenario& s, const Outcome* model, const Outcome* seen);
};

extern const KnownDifference known_differences[];
extern const size_t known_difference_count;

// Whether a staging entry keeps the machine from playing the scenario.
bool staging_excluded(Machine m, const test::Scenario& s);
// Whether an entry masks this field of this disagreement.
bool masked(Machine m, const std::string& field, const test::Scenario& s, const Outcome& model, const Outcome& seen);

}  // namespace differential
