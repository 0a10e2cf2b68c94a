// The scenario suite played on the real program under DOSBox. A scenario
// that DOSBox cannot stage (sharing, faults without an injector) is
// marked in the suite for other runners and skipped here.
#include <gtest/gtest.h>

#include <map>

#include "tests/dos/dosbox_run.h"
#include "tests/support/scenario.h"

namespace {

// Faults staged by CRITERR.COM: a critical error at the first write to the
// program's file, with DOS's error code.
const std::map<std::string, std::string> fault_commands = {
    {"write-protect-at-write", "CRITERR 40 0"},
    {"not-ready-at-write", "CRITERR 40 2"},
};

std::string show(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else s += char(c);
    }
    return s;
}

class DosScenario : public testing::TestWithParam<std::string> {};

TEST_P(DosScenario, PlaysAsTheSuiteSays) {
    const test::Scenario s = test::load_scenario(GetParam());
    if (!s.runs_on("dos")) GTEST_SKIP() << s.name << " is not staged on DOSBox";

    dosbox::Run run;
    for (const std::string& fault : s.faults) {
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
    run.keys(s.keys);
    run.keys_later(s.keys_later);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);

    const dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "DOSBox did not finish in time\n" << r.log;
    EXPECT_EQ(r.exit_code, s.exit_code);

    if (s.screen || s.cursor) {
        ASSERT_TRUE(r.screen) << "no screen dump\n" << r.log;
    }
    if (s.screen) {
        const std::vector<std::string>& rows = *s.screen;
        for (int row = 1; row <= r.screen->rows; ++row) {
            std::string expected = row <= int(rows.size()) ? rows[size_t(row - 1)] : "";
            EXPECT_TRUE(test::matches_with_segment(expected, r.screen->row(row)))
                << "row " << row << "\n  expected: " << expected << "\n  actual:   " << r.screen->row(row);
        }
    }
    if (s.cursor) {
        EXPECT_EQ(r.screen->cursor_row, s.cursor->first);
        EXPECT_EQ(r.screen->cursor_col, s.cursor->second);
    }
    if (s.output) {
        EXPECT_TRUE(test::matches_with_segment(*s.output, r.output))
            << "expected: " << show(*s.output) << "\nactual:   " << show(r.output);
    }
    for (const test::ExpectedFile& e : s.expected_files) {
        if (e.folder) {
            EXPECT_TRUE(run.exists(e.name) && !run.file(e.name)) << e.name << " is no longer a folder";
            continue;
        }
        if (e.absent) {
            EXPECT_FALSE(run.exists(e.name)) << e.name;
            continue;
        }
        auto bytes = run.file(e.name);
        ASSERT_TRUE(bytes) << e.name << " is missing";
        EXPECT_TRUE(*bytes == s.expected_bytes(e)) << e.name << " does not hold the expected bytes";
    }
    // Whatever the way out, DOS gets the cursor shape back that it had.
    ASSERT_TRUE(r.screen_before && r.screen) << "no screen dump\n" << r.log;
    EXPECT_EQ(r.screen->cursor_start, r.screen_before->cursor_start);
    EXPECT_EQ(r.screen->cursor_end, r.screen_before->cursor_end);
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Suite, DosScenario, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)), test_name);

}  // namespace
