// Where the bench's kernels differ for reasons that are not the program's:
// a way of the kernel or a limit of how the bench stages a run on it. Each
// entry is written down once, with its reason, and applies only where its
// test says so.
#pragma once

#include "tests/freedos/qemu_run.h"
#include "tests/support/scenario.h"

namespace freedos {

struct KernelDifference {
    const char* name;
    Kernel kernel;
    // What it leaves out: "staging" (the kernel does not play the scenario),
    // "critical" (the registers of the first INT 24h are not compared),
    // "break-flag" (the BIOS break flag left set is not a break pending).
    const char* check;
    const char* reason;
    bool (*applies)(const test::Scenario& s);
};

// The entry that leaves this check out for this scenario on this kernel.
const KernelDifference* kernel_difference(Kernel k, const std::string& check, const test::Scenario& s);

}  // namespace freedos
