// The native program in a tmux pane, beyond the scenario suite: the lone
// Esc rule, editing keys, glyphs, the key line on terminals of other sizes,
// and the terminal given back after a signal.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/host/native.h"

namespace {

namespace fs = std::filesystem;

const std::string prompt = "Do you wish to continue?";

struct PaneRun {
    native::TempFolder temp;
    fs::path folder = temp.path() / "c";
    fs::path control = temp.path() / "control";
    std::unique_ptr<native::TmuxPane> pane;

    explicit PaneRun(int columns = 80, int rows = 25, const std::string& launcher = "") {
        fs::create_directory(folder);
        fs::create_directory(control);
        native::write_file(folder / "QBASIC.EXE", native::target_bytes());
        native::TmuxPane::Launch launch;
        launch.folder = folder;
        launch.columns = columns;
        launch.rows = rows;
        launch.launcher = launcher;
        pane = std::make_unique<native::TmuxPane>(control, launch);
    }

    std::string row(int n) {
        std::vector<std::string> rows = pane->rows();
        return n <= int(rows.size()) ? rows[size_t(n - 1)] : "(no row " + std::to_string(n) + ")";
    }
    // Waits until the row reads so and the program has every key sent.
    bool row_becomes(int n, const std::string& text) {
        return pane->wait_until([&] { return pane->keys_taken() && row(n) == text; });
    }
    bool patched() { return native::read_file(folder / "QBASIC.EXE") == native::target_bytes(std::string("*.*\0\0", 5)); }
    bool unchanged() { return native::read_file(folder / "QBASIC.EXE") == native::target_bytes(); }
};

}  // namespace

TEST(Terminal, ALoneEscClearsTheLineAndEscWithALetterIsAltWithIt) {
    PaneRun run;
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("No");
    ASSERT_TRUE(run.row_becomes(3, prompt + " No")) << run.pane->screen_text();
    run.pane->send_key("Escape");
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    EXPECT_EQ(run.pane->cursor_col(), 26);

    // Esc and a letter at once: Alt-Y, which beeps and changes nothing. Read
    // as Esc and then Y, it would erase the N and answer y.
    run.pane->send_text("N");
    run.pane->send_key("M-y");
    run.pane->send_key("Enter");
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.row(3), prompt + " N");
    EXPECT_EQ(run.pane->exit_code(), 0);
    EXPECT_TRUE(run.unchanged());
    EXPECT_TRUE(run.pane->modes_restored());
}

TEST(Terminal, EditingKeysMoveDeleteAndInsert) {
    PaneRun run;
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("aYb");
    ASSERT_TRUE(run.row_becomes(3, prompt + " aYb"));
    run.pane->send_key("Home");
    run.pane->send_key("DC");
    run.pane->send_key("End");
    run.pane->send_key("BSpace");
    ASSERT_TRUE(run.row_becomes(3, prompt + " Y")) << run.pane->screen_text();
    EXPECT_EQ(run.pane->cursor_col(), 27);

    // Insert mode puts Z before the Y; Ctrl-Left, Del and Ctrl-Right take
    // it out again and go back to the end.
    run.pane->send_key("Left");
    run.pane->send_key("IC");
    run.pane->send_text("Z");
    ASSERT_TRUE(run.row_becomes(3, prompt + " ZY")) << run.pane->screen_text();
    run.pane->send_key("C-Left");
    run.pane->send_key("DC");
    run.pane->send_key("C-Right");
    ASSERT_TRUE(run.row_becomes(3, prompt + " Y")) << run.pane->screen_text();
    EXPECT_EQ(run.pane->cursor_col(), 27);
    run.pane->send_key("Enter");
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 0);
    EXPECT_TRUE(run.patched());
}

TEST(Terminal, ControlCharactersShowAsTheirGlyphs) {
    PaneRun run;
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("Y");
    run.pane->send_key("C-a");  // stored as the character 01h
    run.pane->send_key("C-q");  // Ctrl-Q reaches the program, no flow control
    ASSERT_TRUE(run.row_becomes(3, prompt + " Y☺◄")) << run.pane->screen_text();
    run.pane->send_key("Enter");
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.row(3), prompt + " Y☺◄");
    EXPECT_EQ(run.pane->exit_code(), 0);  // not the answer Y: declined
    EXPECT_TRUE(run.unchanged());
}

// The screen has the tallest PC text mode that the terminal holds, and the
// key line is its last row.
TEST(Terminal, TheKeyLineIsTheLastRowOfTheScreenForTheTerminalsSize) {
    struct Case {
        int columns, rows, key_line;
        std::string labels;
    } cases[] = {
        {80, 25, 25, "1       2       3       4       5       6       7       8       9       10"},
        {80, 30, 25, "1       2       3       4       5       6       7       8       9       10"},
        {80, 50, 50, "1       2       3       4       5       6       7       8       9       10"},
        {40, 25, 25, "1       2       3       4       5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        PaneRun run(c.columns, c.rows);
        ASSERT_TRUE(run.pane->wait_until([&] { return run.pane->keys_taken() && run.row(run.pane->cursor_row()).ends_with("?"); }))
            << run.pane->screen_text();
        run.pane->send_key("C-t");
        ASSERT_TRUE(run.row_becomes(c.key_line, c.labels)) << run.pane->screen_text();
        run.pane->send_key("C-t");
        ASSERT_TRUE(run.row_becomes(c.key_line, "")) << run.pane->screen_text();
        run.pane->send_text("N");
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        if (c.columns == 40) {
            EXPECT_EQ(run.row(1), "You should have saved QBASIC.EXE, possib");
            EXPECT_EQ(run.row(2), "ly as QBASIC.SAV.");
        }
    }
}

TEST(Terminal, ASignalThatEndsTheProgramGivesTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        PaneRun run;
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        run.pane->send_text("x");
        ASSERT_TRUE(run.row_becomes(3, prompt + " x"));
        run.pane->signal_program(sig);
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 128 + sig);
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_TRUE(run.pane->cursor_visible());
        EXPECT_TRUE(run.unchanged());
    }
}

// Stopped and continued as a job: while stopped the terminal has its own
// modes and cursor; continued, the program has raw mode again and draws
// the whole screen over what was written meanwhile, and the answer goes on.
TEST(Terminal, AStoppedProgramGivesTheTerminalBackAndDrawsItAgainWhenContinued) {
    for (int stop : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(stop);
        PaneRun run(80, 25, FOREGROUND_JOB_PROGRAM);
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        run.pane->send_text("Yx");
        ASSERT_TRUE(run.row_becomes(3, prompt + " Yx"));
        run.pane->signal_program(stop);
        ASSERT_TRUE(run.pane->wait_until([&] { return run.pane->program_stopped(); }));
        if (stop == SIGTSTP) {
            EXPECT_TRUE(run.pane->modes_as_before());
            EXPECT_TRUE(run.pane->cursor_visible());
        }
        run.pane->write_to_terminal("\033[H\033[2Jshell output");
        ASSERT_TRUE(run.pane->wait_until([&] { return run.row(1) == "shell output"; }));

        run.pane->signal_program(SIGCONT);
        ASSERT_TRUE(run.row_becomes(3, prompt + " Yx")) << run.pane->screen_text();
        EXPECT_EQ(run.row(1), "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.");
        EXPECT_EQ(run.pane->cursor_col(), 28);
        run.pane->send_key("BSpace");
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.patched());
        EXPECT_TRUE(run.pane->modes_restored());
    }
}
