// The scenario suite on filtmend.exe under Wine, in a tmux pane: Wine's
// console draws the Windows console on the pane's terminal and turns what
// the terminal sends into console key events. Every scenario that the
// POSIX terminal plays, but for what Wine's console cannot stage.
#include <gtest/gtest.h>


#include "tests/host/terminal_scenario.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/support/staging.h"

using test::Scenario;

namespace {

namespace fs = std::filesystem;

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The console's title, as Wine's console passes it to the terminal.
std::string pane_title(const fs::path& control) {
    std::string command = std::string(TMUX_PROGRAM) + " -S " + quote(control / "tmux.sock") +
                          " display-message -p '#{pane_title}' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    std::string title;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) title.append(buf, n);
    pclose(p);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// The scenarios that name the native programs, where Wine's console can
// stage them.
std::string cannot_stage(const Scenario& s) {
    if (!s.runs_on("host")) return "not staged on the native programs";
    return test::cannot_stage(test::Stage::wine_console, s);
}

native::TerminalMachine wine_console() {
    native::TerminalMachine m;
    // Wine's console knows Home and End only in their xterm forms, not in
    // the forms that tmux sends for its own terminal type.
    m.tmux_keys = {
        {0x1C0D, "Enter"}, {0x0E08, "BSpace"}, {0x0F09, "Tab"}, {0x5300, "DC"}, {0x5200, "IC"},
        {0x4B00, "Left"}, {0x4D00, "Right"}, {0x4800, "Up"}, {0x5000, "Down"}, {0x2E03, "C-c"}, {0x3B00, "F1"},
    };
    m.sequences = {{0x4700, "\x1b[H"}, {0x4F00, "\x1b[F"}};
    // Wine's console reads a lone Esc byte as the Esc key only when nothing
    // follows it in the same read (it knows no unambiguous form of Esc).
    m.esc_alone = true;
    // Wine makes the terminal's Ctrl-C a signal, which overtakes the keys
    // before it.
    m.ctrl_c_overtakes = true;
    // Wine's console leaves the terminal's Ctrl-C a signal (which Wine makes
    // the console's Ctrl-C event); the shells around the program ignore it.
    m.launcher = "trap '' INT;";
    // Wine's console takes keys before the program is there; the title
    // comes after the program has its modes and control handler.
    m.ready = [](native::TmuxPane&, const fs::path& control) { return pane_title(control) == "FILTMEND"; };
    // Wine's console gives the terminal its modes back after the program
    // has ended: the runner waits for them.
    m.check_given_back = [](native::TmuxPane& pane, const fs::path& control) {
        EXPECT_TRUE(pane.wait_until([&] { return pane.modes_as_before(); })) << "the terminal's modes were not given back";
        EXPECT_TRUE(pane.cursor_visible());
        EXPECT_NE(pane_title(control), "FILTMEND") << "the console's title was not given back";
    };
    // DOS's own line ends, CR LF, are Windows' too: the bytes as they are.
    return m;
}

class ScenarioInWineConsole : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ScenarioInWineConsole, PlaysAsTheSuiteSays) {
    static const native::TerminalMachine machine = wine_console();
    native::play_in_terminal(test::load_scenario(GetParam()), machine);
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioInWineConsole,
                         testing::ValuesIn(test::stageable_scenario_paths(SCENARIO_DIR, cannot_stage)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return test::scenario_test_name(info.param);
                         });
