#include "tests/host/terminal_scenario.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/outcome.h"

namespace native {

namespace {

constexpr uint16_t esc_word = 0x011B, enter_word = 0x1C0D, ctrl_break_word = 0x0000, ctrl_c_word = 0x2E03;
const std::string key_wait_text = "Hit any key to return to system";

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The keys typed since the last Enter stand at the cursor.
bool line_shown(TmuxPane& pane, const std::string& line) {
    std::vector<std::string> rows = pane.rows();
    int r = pane.cursor_row();
    return r <= int(rows.size()) && rows[size_t(r - 1)].ends_with(line);
}

}  // namespace

void type(TmuxPane& pane, const TerminalMachine& machine, const std::vector<uint16_t>& keys,
          const std::map<size_t, uint32_t>& unicode) {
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
            paste += utf8(u->second);
            continue;
        }
        if (ch >= 0x20 && ch < 0x7F && !machine.tmux_keys.contains(w)) {
            paste += char(ch);
            line += char(ch);
            continue;
        }
        if (w == esc_word && !machine.esc_alone) {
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
        if (w == ctrl_break_word || (w == ctrl_c_word && machine.ctrl_c_overtakes)) {
            ASSERT_TRUE(pane.wait_until([&] { return (w != ctrl_break_word || pane.keys_taken()) && line_shown(pane, line); }))
                << pane.screen_text();
        }
        if (w == ctrl_break_word) {
            pane.signal_program(SIGINT);
        } else if (w == esc_word) {
            line.clear();
            ASSERT_TRUE(pane.wait_until([&] { return pane.keys_taken(); })) << pane.screen_text();
            pane.send_key("Escape");
            ASSERT_TRUE(pane.wait_until([&] { return pane.keys_taken(); })) << pane.screen_text();
        } else if (auto k = machine.tmux_keys.find(w); k != machine.tmux_keys.end()) {
            pane.send_key(k->second);
            if (w == enter_word) line.clear();
        } else if (auto q = machine.sequences.find(w); q != machine.sequences.end()) {
            pane.send_text(q->second);
        } else {
            FAIL() << "no terminal key for the word " << std::hex << w;
        }
    }
    send_paste();
}

void play_in_terminal(const test::Scenario& s, const TerminalMachine& machine) {
    SCOPED_TRACE(s.name + ": " + s.title);
    TempFolder temp;
    fs::path c = temp.path() / "c", control = temp.path() / "control";
    fs::create_directory(c);
    fs::create_directory(control);
    write_scenario_files(s, c);

    TmuxPane::Launch launch;
    launch.folder = c;
    launch.launcher = machine.launcher;
    if (s.stdin_bytes) {
        write_file(control / "stdin.bin", *s.stdin_bytes);
        launch.redirections += " < " + quote(control / "stdin.bin");
    }
    if (s.stdout_redirected) launch.redirections += " > " + quote(control / "stdout.bin");
    if (s.stdin_device == "NUL") launch.redirections += " < /dev/null";
    if (machine.stage) machine.stage(s, launch);

    TmuxPane pane(control, launch);
    if (!s.keys.empty() || !s.keys_later.empty()) {
        ASSERT_TRUE(pane.wait_until([&] { return machine.ready(pane, control); })) << pane.screen_text();
    }
    type(pane, machine, s.keys, s.unicode_keys);
    if (!s.keys_later.empty()) {
        ASSERT_TRUE(pane.wait_until([&] {
            for (const std::string& r : pane.rows())
                if (r.find(key_wait_text) != std::string::npos) return pane.keys_taken();
            return false;
        })) << pane.screen_text();
        type(pane, machine, s.keys_later);
    }
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    if (machine.unstaged_exit >= 0 && pane.exit_code() == machine.unstaged_exit) GTEST_SKIP() << machine.unstaged_why;
    machine.check_given_back(pane, control);
    // A terminal may draw the run's last output after the run has ended.
    pane.wait_until([&] { return test::screen_as_expected(s, pane.rows(), {pane.cursor_row(), pane.cursor_col()}); });

    test::Outcome o;
    o.exit_code = pane.exit_code();
    o.rows = pane.rows();
    if (s.screen) {
        ASSERT_EQ(o.rows.size(), 25u);
    }
    o.cursor = {pane.cursor_row(), pane.cursor_col()};
    if (s.output) o.output = read_file(control / "stdout.bin").value_or("(no file)");
    o.file = [&c](const std::string& name) {
        if (fs::is_directory(c / name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::string> bytes = read_file(c / name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, std::vector<uint8_t>(bytes->begin(), bytes->end())};
    };
    test::Scenario expected = s;
    if (s.output && machine.output_written) expected.output = machine.output_written(*s.output);
    test::check_outcome(expected, o);
}

}  // namespace native
