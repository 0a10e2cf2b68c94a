// The scenario suite on the native program in a tmux pane: keys typed at a
// real pseudo-terminal, the pane's screen, the files, the exit code and the
// terminal's modes afterwards.
#include <gtest/gtest.h>

#include "platform/native/line_ends.h"
#include "tests/host/terminal_scenario.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/support/staging.h"

using test::Scenario;

namespace {

// The scenarios that name the native programs, where the terminal can stage them.
std::string cannot_stage(const Scenario& s) {
    if (!s.runs_on("host")) return "not staged on the native program";
    return test::cannot_stage(test::Stage::terminal, s);
}

bool write_protected(const Scenario& s) { return !s.faults.empty(); }

native::TerminalMachine posix_terminal() {
    native::TerminalMachine m;
    m.tmux_keys = {
        {0x1C0D, "Enter"}, {0x0E08, "BSpace"}, {0x0F09, "Tab"}, {0x5300, "DC"}, {0x5200, "IC"},
        {0x4700, "Home"}, {0x4F00, "End"}, {0x4B00, "Left"}, {0x4D00, "Right"}, {0x4800, "Up"},
        {0x5000, "Down"}, {0x2E03, "C-c"}, {0x3B00, "F1"},
    };
    m.stage = [](const Scenario& s, native::TmuxPane::Launch& launch) {
        if (!write_protected(s)) return;
        // A write-protected disk: the folder bound over itself, read-only,
        // in a mount namespace of the program's own.
        launch.launcher = "unshare -m";
        launch.prefix = "{ mount --make-rprivate / && mount --bind . . && mount -o remount,bind,ro . && cd \"$PWD\"; } "
                        "2>/dev/null || exit 99";
    };
    m.unstaged_exit = 99;
    m.unstaged_why = "no read-only mount can be made here";
    m.ready = [](native::TmuxPane& pane, const std::filesystem::path&) { return pane.keys_taken(); };
    m.check_given_back = [](native::TmuxPane& pane, const std::filesystem::path&) {
        EXPECT_TRUE(pane.modes_restored()) << "the terminal's modes were not given back";
        EXPECT_TRUE(pane.cursor_visible());
    };
    // The host's text convention: every CR LF goes out as LF.
    m.output_written = [](const std::string& dos_output) {
        native::OutputLineEnds line_ends;
        std::string written;
        for (unsigned char b : dos_output) line_ends.convert(b, written);
        line_ends.finish(written);
        return written;
    };
    return m;
}

class ScenarioInTerminal : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ScenarioInTerminal, PlaysAsTheSuiteSays) {
    static const native::TerminalMachine machine = posix_terminal();
    native::play_in_terminal(test::load_scenario(GetParam()), machine);
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioInTerminal,
                         testing::ValuesIn(test::stageable_scenario_paths(SCENARIO_DIR, cannot_stage)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return test::scenario_test_name(info.param);
                         });
