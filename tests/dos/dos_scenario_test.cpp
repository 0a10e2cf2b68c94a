// The scenario suite played on the real program under DOSBox. A scenario
// that DOSBox cannot stage (sharing, faults without an injector) is
// marked in the suite for other runners and skipped here.
#include <gtest/gtest.h>

#include <map>

#include "tests/dos/dosbox_run.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace {

// Faults staged by CRITERR.COM: a critical error at the first write to the
// program's file, with DOS's error code (critical-at-write names any code).
const std::map<std::string, std::string> fault_commands = {
    {"write-protect-at-write", "CRITERR 40 0"},
    {"not-ready-at-write", "CRITERR 40 2"},
};

// The run as every runner reports it.
test::Outcome outcome_of(const dosbox::Run& run, const dosbox::Result& r) {
    test::Outcome o;
    o.exit_code = r.exit_code;
    for (int row = 1; row <= r.screen->rows; ++row) o.rows.push_back(r.screen->row(row));
    o.cursor = {r.screen->cursor_row, r.screen->cursor_col};
    o.output = r.output;
    o.input_left = r.input_left;
    o.file = [&run](const std::string& name) {
        if (!run.exists(name)) return test::FileSeen{};
        std::optional<std::vector<uint8_t>> bytes = run.file(name);
        if (!bytes) return test::FileSeen{test::FileSeen::folder, {}};
        return test::FileSeen{test::FileSeen::file, *bytes};
    };
    return o;
}

class DosScenario : public testing::TestWithParam<std::string> {};

TEST_P(DosScenario, PlaysAsTheSuiteSays) {
    const test::Scenario s = test::load_scenario(GetParam());
    if (!s.runs_on("dos")) GTEST_SKIP() << s.name << " is not staged on DOSBox";

    dosbox::Run run;
    for (const std::string& fault : s.faults) {
        if (fault.rfind("critical-at-write ", 0) == 0) {
            run.command("CRITERR 40 " + fault.substr(18));
            continue;
        }
        if (fault.rfind("critical-at-read ", 0) == 0) {
            run.command("CRITERR 3F " + fault.substr(17));
            continue;
        }
        auto f = fault_commands.find(fault);
        if (f == fault_commands.end()) GTEST_SKIP() << "no DOSBox staging for fault " << fault;
        run.command(f->second);
    }
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run.add_folder(f.name);
        else run.add_file(f.name, f.bytes(), f.read_only);
    }
    if (s.display && !run.display(s.display->adapter, s.display->mode, s.display->rows))
        GTEST_SKIP() << "DOSBox has no such display";
    run.dos_version(s.dos_major, s.dos_minor);
    if (!s.arguments.empty()) run.program("FILTMEND " + s.arguments);
    run.keys(s.keys);
    run.keys_later(s.keys_later);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);
    if (s.input_left) run.record_input_left();

    const dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "DOSBox did not finish in time\n" << r.log;
    ASSERT_TRUE(r.screen) << "no screen dump\n" << r.log;
    test::check_outcome(s, outcome_of(run, r));

    // Whatever the way out, DOS gets the cursor shape back that it had.
    ASSERT_TRUE(r.screen_before && r.screen) << "no screen dump\n" << r.log;
    EXPECT_EQ(r.screen->cursor_start, r.screen_before->cursor_start);
    EXPECT_EQ(r.screen->cursor_end, r.screen_before->cursor_end);
}

std::string test_name(const testing::TestParamInfo<std::string>& info) { return test::scenario_test_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Suite, DosScenario, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)), test_name);

}  // namespace
