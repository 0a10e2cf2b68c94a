// The scenario suite on filtmend.exe under Wine, in a tmux pane: Wine's
// console draws the Windows console on the pane's terminal and turns what
// the terminal sends into console key events. Every scenario that the
// POSIX terminal plays, but for what Wine's console cannot stage.
#include <gtest/gtest.h>

#include <map>

#include "tests/host/native.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

using test::Scenario;

namespace {

namespace fs = std::filesystem;

// What the terminal sends for each named key word; printable keys are sent
// as their characters. Wine's console knows Home and End only in their
// xterm forms, not in the forms that tmux sends for its own terminal type.
const std::map<uint16_t, std::string> tmux_keys = {
    {0x1C0D, "Enter"}, {0x0E08, "BSpace"}, {0x0F09, "Tab"}, {0x5300, "DC"}, {0x5200, "IC"},
    {0x4B00, "Left"}, {0x4D00, "Right"}, {0x4800, "Up"}, {0x5000, "Down"}, {0x2E03, "C-c"}, {0x3B00, "F1"},
};
const std::map<uint16_t, std::string> sequences = {{0x4700, "\x1b[H"}, {0x4F00, "\x1b[F"}};
constexpr uint16_t esc_word = 0x011B, ctrl_break_word = 0x0000, ctrl_c_word = 0x2E03;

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

// Types the keys; a run of printable keys goes in at once, as a paste. Wine's
// console reads a lone Esc byte as the Esc key only when nothing follows it
// in the same read (it knows no unambiguous form of Esc): the next key waits
// until the console has taken it.
// Wine makes the terminal's Ctrl-C a signal, which overtakes the keys before
// it: it waits until they are seen on the screen. A key of unicode is the
// character typed by its code point, which Wine's console hands on as it is.
void type(native::TmuxPane& pane, const std::vector<uint16_t>& keys, const std::map<size_t, uint32_t>& unicode = {}) {
    std::string line;   // printable keys since the last Enter
    std::string paste;
    auto send_paste = [&] {
        if (!paste.empty()) pane.send_text(paste);
        paste.clear();
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        uint16_t w = keys[i];
        uint8_t ch = uint8_t(w);
        if (auto u = unicode.find(i); u != unicode.end()) {
            paste += native::utf8(u->second);
            continue;
        }
        if (ch >= 0x20 && ch < 0x7F && !tmux_keys.contains(w)) {
            paste += char(ch);
            line += char(ch);
            continue;
        }
        send_paste();
        if (w == ctrl_c_word) {
            ASSERT_TRUE(pane.wait_until([&] {
                std::vector<std::string> rows = pane.rows();
                int r = pane.cursor_row();
                return r <= int(rows.size()) && rows[size_t(r - 1)].ends_with(line);
            })) << pane.screen_text();
        }
        if (w == 0x1C0D || w == esc_word) line.clear();
        if (w == esc_word) {
            ASSERT_TRUE(pane.wait_until([&] { return pane.keys_taken(); })) << pane.screen_text();
            pane.send_key("Escape");
            ASSERT_TRUE(pane.wait_until([&] { return pane.keys_taken(); })) << pane.screen_text();
        } else if (auto k = tmux_keys.find(w); k != tmux_keys.end()) {
            pane.send_key(k->second);
        } else if (auto s = sequences.find(w); s != sequences.end()) {
            pane.send_text(s->second);
        } else {
            FAIL() << "no terminal key for the word " << std::hex << w;
        }
    }
    send_paste();
}

bool has_ctrl_break(const std::vector<uint16_t>& keys) {
    for (uint16_t w : keys)
        if (w == ctrl_break_word) return true;
    return false;
}

class ScenarioInWineConsole : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ScenarioInWineConsole, PlaysAsTheSuiteSays) {
    Scenario s = test::load_scenario(GetParam());
    if (!s.runs_on("host")) GTEST_SKIP() << "not staged on the native programs";
    if (s.dos_major != 6 || s.dos_minor != 22) GTEST_SKIP() << "the native programs run on one DOS version";
    if (s.display) GTEST_SKIP() << "the console is the native program's display";
    if (!s.faults.empty()) GTEST_SKIP() << "no faulty disk can be staged under Wine";
    // A terminal has no Ctrl-Break key, and Wine makes a SIGINT Ctrl-C.
    if (has_ctrl_break(s.keys) || has_ctrl_break(s.keys_later)) GTEST_SKIP() << "Wine's console has no Ctrl-Break";
    SCOPED_TRACE(s.name + ": " + s.title);

    native::TempFolder temp;
    fs::path c = temp.path() / "c", control = temp.path() / "control";
    fs::create_directory(c);
    fs::create_directory(control);
    native::write_scenario_files(s, c);

    native::TmuxPane::Launch launch;
    launch.folder = c;
    // Wine's console leaves the terminal's Ctrl-C a signal (which Wine makes
    // the console's Ctrl-C event); the shells around the program ignore it.
    launch.launcher = "trap '' INT;";
    if (s.stdin_bytes) {
        native::write_file(control / "stdin.bin", *s.stdin_bytes);
        launch.redirections += " < " + quote(control / "stdin.bin");
    }
    if (s.stdout_redirected) launch.redirections += " > " + quote(control / "stdout.bin");
    if (s.stdin_device == "NUL") launch.redirections += " < /dev/null";
    else if (s.stdin_device || s.stdout_device) GTEST_SKIP() << "no such device for the native program";

    native::TmuxPane pane(control, launch);
    if (!s.keys.empty() || !s.keys_later.empty()) {
        // Wine's console takes keys before the program is there; the title
        // comes after the program has its modes and control handler.
        ASSERT_TRUE(pane.wait_until([&] { return pane_title(control) == "FILTMEND"; })) << pane.screen_text();
    }
    type(pane, s.keys, s.unicode_keys);
    if (!s.keys_later.empty()) {
        ASSERT_TRUE(pane.wait_until([&] {
            for (const std::string& r : pane.rows())
                if (r.find("Hit any key to return to system") != std::string::npos) return pane.keys_taken();
            return false;
        })) << pane.screen_text();
        type(pane, s.keys_later);
    }
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    // Wine's console gives the terminal its modes back and draws the last
    // output after the program has ended: the runner waits for both.
    EXPECT_TRUE(pane.wait_until([&] { return pane.modes_as_before(); })) << "the terminal's modes were not given back";
    pane.wait_until([&] { return test::screen_as_expected(s, pane.rows(), {pane.cursor_row(), pane.cursor_col()}); });
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_NE(pane_title(control), "FILTMEND") << "the console's title was not given back";

    test::Outcome o;
    o.exit_code = pane.exit_code();
    o.rows = pane.rows();
    if (s.screen) {
        ASSERT_EQ(o.rows.size(), 25u);
    }
    o.cursor = {pane.cursor_row(), pane.cursor_col()};
    // DOS's own line ends, CR LF, are Windows' too: the bytes as they are.
    if (s.output) o.output = native::read_file(control / "stdout.bin").value_or("(no file)");
    o.file = [&c](const std::string& name) {
        if (fs::is_directory(c / name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::string> bytes = native::read_file(c / name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, std::vector<uint8_t>(bytes->begin(), bytes->end())};
    };
    test::check_outcome(s, o);
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioInWineConsole, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return test::scenario_test_name(info.param);
                         });
