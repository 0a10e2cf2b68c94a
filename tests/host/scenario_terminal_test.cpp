// The scenario suite on the native program in a tmux pane: keys typed at a
// real pseudo-terminal, the pane's screen, the files, the exit code and the
// terminal's modes afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "platform/host/line_ends.h"
#include "tests/host/native.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

using test::Scenario;

namespace {

namespace fs = std::filesystem;

// What a terminal sends for each named key word; printable keys are sent
// as their characters.
const std::map<uint16_t, std::string> tmux_keys = {
    {0x1C0D, "Enter"}, {0x0E08, "BSpace"}, {0x0F09, "Tab"}, {0x5300, "DC"}, {0x5200, "IC"},
    {0x4700, "Home"}, {0x4F00, "End"}, {0x4B00, "Left"}, {0x4D00, "Right"}, {0x4800, "Up"},
    {0x5000, "Down"}, {0x2E03, "C-c"}, {0x3B00, "F1"},
};
constexpr uint16_t esc_word = 0x011B, enter_word = 0x1C0D, ctrl_break_word = 0x0000;

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Types the keys; a run of printable keys goes in at once, as a paste.
// Esc is the lone byte, in one write with the key after it when that is a
// character or Enter, as a fast typist or a paste sends them. A key of
// unicode is the character typed by its code point. A Ctrl-Break is the
// SIGINT of a terminal; as on the PC it empties the keyboard buffer, so the
// keys before it are first seen through on the screen.
void type(native::TmuxPane& pane, const std::vector<uint16_t>& keys, const std::map<size_t, uint32_t>& unicode = {}) {
    std::string line;   // printable keys since the last Enter
    std::string paste;  // printable keys not yet sent
    auto send_paste = [&] {
        if (!paste.empty()) pane.send_text(paste);
        paste.clear();
    };
    bool after_esc = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        uint16_t w = keys[i];
        uint8_t ch = uint8_t(w);
        bool joins_esc = after_esc;
        after_esc = false;
        if (auto u = unicode.find(i); u != unicode.end()) {
            paste += native::utf8(u->second);
            continue;
        }
        if (ch >= 0x20 && ch < 0x7F && !tmux_keys.contains(w)) {
            paste += char(ch);
            line += char(ch);
            continue;
        }
        if (w == esc_word) {
            paste += '\x1b';
            line.clear();
            after_esc = true;
            continue;
        }
        if (w == enter_word && joins_esc) {
            paste += '\r';
            line.clear();
            continue;
        }
        send_paste();
        if (w == ctrl_break_word) {
            ASSERT_TRUE(pane.wait_until([&] {
                if (!pane.keys_taken()) return false;
                std::vector<std::string> rows = pane.rows();
                int r = pane.cursor_row();
                return r <= int(rows.size()) && rows[size_t(r - 1)].ends_with(line);
            })) << pane.screen_text();
            pane.signal_program(SIGINT);
        } else if (auto k = tmux_keys.find(w); k != tmux_keys.end()) {
            pane.send_key(k->second);
            if (w == enter_word) line.clear();
        } else {
            FAIL() << "no terminal key for the word " << std::hex << w;
        }
    }
    send_paste();
}

class ScenarioInTerminal : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ScenarioInTerminal, PlaysAsTheSuiteSays) {
    Scenario s = test::load_scenario(GetParam());
    if (!s.runs_on("host")) GTEST_SKIP() << "not staged on the native program";
    if (s.dos_major != 6 || s.dos_minor != 22) GTEST_SKIP() << "the native program runs on one DOS version";
    if (s.display) GTEST_SKIP() << "the terminal is the native program's display";
    if (!s.arguments.empty()) GTEST_SKIP() << "the native program's arguments are its own";
    bool write_protected = false;
    for (const std::string& f : s.faults) {
        if (f != "write-protect-at-write") GTEST_SKIP() << "the fault " << f << " is the modelled PC's";
        write_protected = true;
    }
    SCOPED_TRACE(s.name + ": " + s.title);

    native::TempFolder temp;
    fs::path c = temp.path() / "c", control = temp.path() / "control";
    fs::create_directory(c);
    fs::create_directory(control);
    native::write_scenario_files(s, c);

    native::TmuxPane::Launch launch;
    launch.folder = c;
    if (s.stdin_bytes) {
        native::write_file(control / "stdin.bin", *s.stdin_bytes);
        launch.redirections += " < " + quote(control / "stdin.bin");
    }
    if (s.stdout_redirected) launch.redirections += " > " + quote(control / "stdout.bin");
    if (s.stdin_device == "NUL") launch.redirections += " < /dev/null";
    else if (s.stdin_device || s.stdout_device) GTEST_SKIP() << "no such device for the native program";
    if (write_protected) {
        // A write-protected disk: the folder bound over itself, read-only,
        // in a mount namespace of the program's own.
        launch.launcher = "unshare -m";
        launch.prefix = "{ mount --make-rprivate / && mount --bind . . && mount -o remount,bind,ro . && cd \"$PWD\"; } "
                        "2>/dev/null || exit 99";
    }

    native::TmuxPane pane(control, launch);
    if (!s.keys.empty() || !s.keys_later.empty()) {
        ASSERT_TRUE(pane.wait_until([&] { return pane.keys_taken(); })) << pane.screen_text();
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
    if (write_protected && pane.exit_code() == 99) GTEST_SKIP() << "no read-only mount can be made here";

    EXPECT_TRUE(pane.modes_restored()) << "the terminal's modes were not given back";
    EXPECT_TRUE(pane.cursor_visible());
    // tmux may draw the run's last output after the run has ended.
    pane.wait_until([&] { return test::screen_as_expected(s, pane.rows(), {pane.cursor_row(), pane.cursor_col()}); });

    test::Outcome o;
    o.exit_code = pane.exit_code();
    o.rows = pane.rows();
    if (s.screen) {
        ASSERT_EQ(o.rows.size(), 25u);
    }
    o.cursor = {pane.cursor_row(), pane.cursor_col()};
    if (s.output) o.output = native::read_file(control / "stdout.bin").value_or("(no file)");
    o.file = [&c](const std::string& name) {
        if (fs::is_directory(c / name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::string> bytes = native::read_file(c / name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, std::vector<uint8_t>(bytes->begin(), bytes->end())};
    };
    // The host's text convention: every CR LF went out as LF.
    Scenario expected = s;
    if (s.output) {
        host::OutputLineEnds line_ends;
        std::string want;
        for (unsigned char b : *s.output) line_ends.convert(b, want);
        line_ends.finish(want);
        expected.output = want;
    }
    test::check_outcome(expected, o);
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioInTerminal, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return test::scenario_test_name(info.param);
                         });
