// The scenario suite played on the real program on FreeDOS and on MS-DOS
// 4.00 under QEMU: the scenarios that DOSBox plays, with the same checks,
// and those that only a real kernel stages (disk buffers, INT 23h and INT
// 24h from the kernel, a floppy controller, real keystrokes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/freedos/kernel_differences.h"
#include "tests/freedos/qemu_run.h"
#include "tests/freedos/stage.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace {

// A scenario that names the bench (freedos: either kernel; msdos4: MS-DOS
// 4.00 alone), or one that DOSBox plays with the default DOS version (a
// kernel has only its own).
bool plays_here(const test::Scenario& s, freedos::Kernel k) {
    if (s.runs_on("freedos")) return true;
    if (s.runs_on("msdos4")) return k == freedos::Kernel::msdos4;
    return s.runs_on("dos") && s.dos_major == 6 && s.dos_minor == 22;
}

std::string hex(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// What WATCH saw, for the failure reports.
std::string watched(const freedos::DosState& s) {
    const uint8_t* w = s.watch;
    std::string out = "INT 24h calls: " + std::to_string(w[1]);
    if (w[1])
        out += " (first AX=" + hex(w[0x0A] | w[0x0B] << 8, 4) + " DI=" + hex(w[0x0C] | w[0x0D] << 8, 4) +
               " in INT 21h AH=" + hex(w[0x09], 2) + ", last in AH=" + hex(w[0x0E], 2) + ")";
    out += "; INT 21h calls met with a break pending: " + std::to_string(w[8]);
    if (w[8])
        out += " (first AH=" + hex(w[3], 2) + " AL=" + hex(w[2], 2) + " DL=" + hex(w[4], 2) + ", last AH=" + hex(w[6], 2) +
               " AL=" + hex(w[5], 2) + " DL=" + hex(w[7], 2) + ")";
    return out;
}

class FreeDosScenario : public testing::TestWithParam<std::tuple<freedos::Kernel, std::string>> {};

TEST_P(FreeDosScenario, PlaysAsTheSuiteSays) {
    const freedos::Kernel kernel = std::get<0>(GetParam());
    const test::Scenario s = test::load_scenario(std::get<1>(GetParam()));
    if (!s.known_fault.empty() && !std::getenv("FILTMEND_KNOWN_FAULTS"))
        GTEST_SKIP() << s.name << ": known fault: " << s.known_fault;
    SCOPED_TRACE(std::string(freedos::kernel_name(kernel)) + ": " + s.name + ": " + s.title);

    // Both are kernels with disk buffers and breaks: `kernel:` asks the
    // modelled PC for what they do anyway.
    const std::unique_ptr<freedos::Run> staged = freedos::stage(s, kernel);
    freedos::Run& run = *staged;
    const freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "QEMU did not end through the debug-exit device\n" << r.log;
    ASSERT_TRUE(r.screen && r.screen_before && r.state && r.state_before) << "a dump is missing\n" << r.log;
    const std::string seen = watched(*r.state);
    RecordProperty("watched", seen);
    SCOPED_TRACE(seen);
    const test::Outcome o = freedos::outcome_of(run, r);
    test::check_outcome(s, o);
    const freedos::KernelDifference* critical_differs = freedos::kernel_difference(kernel, "critical", s);
    if (s.critical && critical_differs) {
        RecordProperty("known_difference", critical_differs->name);
    } else if (s.critical) {
        EXPECT_GE(r.state->watch[1], 1) << "no critical error reached the program";
        EXPECT_EQ(hex(r.state->watch[0x0A] | r.state->watch[0x0B] << 8, 4), hex(s.critical->first, 4)) << "AX at INT 24h";
        EXPECT_EQ(hex(r.state->watch[0x0C] | r.state->watch[0x0D] << 8, 4), hex(s.critical->second, 4)) << "DI at INT 24h";
    }

    // Whatever the way out, DOS gets back its vectors, its break checking
    // and the cursor shape, and no break is left pending for the shell.
    for (size_t v = 0; v < 5; ++v)
        EXPECT_EQ(hex(r.state->vectors[v], 8), hex(r.state_before->vectors[v], 8))
            << "vector " << hex(freedos::DosState::vector_numbers[v], 2) << "h";
    EXPECT_EQ(r.state->break_checking, r.state_before->break_checking);
    if (!freedos::kernel_difference(kernel, "break-flag", s)) {
        EXPECT_FALSE(r.state->bios_break) << "the BIOS break flag is left set";
    }
    EXPECT_EQ(r.screen->cursor_start, r.screen_before->cursor_start);
    EXPECT_EQ(r.screen->cursor_end, r.screen_before->cursor_end);
}

std::string test_name(const testing::TestParamInfo<FreeDosScenario::ParamType>& info) {
    return std::string(freedos::kernel_name(std::get<0>(info.param))) + "_" +
           test::scenario_test_name(std::get<1>(info.param));
}

// Each kernel with the scenarios it can stage.
std::vector<FreeDosScenario::ParamType> stageable_runs() {
    std::vector<FreeDosScenario::ParamType> runs;
    for (freedos::Kernel kernel : freedos::kernels) {
        auto cannot_stage = [kernel](const test::Scenario& s) {
            if (!plays_here(s, kernel)) return s.name + " is not staged on " + freedos::kernel_name(kernel);
            return freedos::cannot_stage(s, kernel);
        };
        for (const std::string& path : test::stageable_scenario_paths(SCENARIO_DIR, cannot_stage))
            runs.emplace_back(kernel, path);
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Suite, FreeDosScenario, testing::ValuesIn(stageable_runs()), test_name);

}  // namespace
