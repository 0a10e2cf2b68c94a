// The native program in a tmux pane, beyond the scenario suite: the lone
// Esc rule, editing keys, glyphs, the key line on terminals of other sizes,
// and the terminal given back after a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "tests/host/native.h"

namespace {

namespace fs = std::filesystem;

const std::string prompt = "Do you wish to continue?";

struct PaneRun {
    struct Options {
        int columns = 80, rows = 25;
        std::string launcher, prefix, redirections;
        std::string target = native::target_bytes();
        std::string stdin_bytes;  // for "< stdin.bin"
    };

    native::TempFolder temp;
    fs::path folder = temp.path() / "c";
    fs::path control = temp.path() / "control";
    std::unique_ptr<native::TmuxPane> pane;

    explicit PaneRun(int columns = 80, int rows = 25, const std::string& launcher = "")
        : PaneRun(Options{columns, rows, launcher}) {}
    explicit PaneRun(const Options& o) {
        fs::create_directory(folder);
        fs::create_directory(control);
        native::write_file(folder / "QBASIC.EXE", o.target);
        native::write_file(control / "stdin.bin", o.stdin_bytes);
        native::TmuxPane::Launch launch;
        launch.folder = folder;
        launch.columns = o.columns;
        launch.rows = o.rows;
        launch.launcher = o.launcher;
        launch.prefix = o.prefix;
        launch.redirections = o.redirections;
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
    bool patched() { return native::read_file(folder / "QBASIC.EXE") == native::target_bytes(test::replacement); }
    bool unchanged() { return native::read_file(folder / "QBASIC.EXE") == native::target_bytes(); }
};

}  // namespace

TEST(Terminal, AnEscClearsTheLineAloneOrSentAtOnceWithTheNextKey) {
    PaneRun run;
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("No");
    ASSERT_TRUE(run.row_becomes(3, prompt + " No")) << run.pane->screen_text();
    run.pane->send_key("Escape");
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    EXPECT_EQ(run.pane->cursor_col(), 26);

    // Esc and a letter in one write (a paste, a fast typist, Alt-N): Esc,
    // then n. Were the pair read as one key, the Y would stay and patch.
    run.pane->send_text("Y");
    run.pane->send_key("M-n");
    run.pane->send_key("Enter");
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.row(3), prompt + " n");
    EXPECT_EQ(run.pane->exit_code(), 0);
    EXPECT_TRUE(run.unchanged());
    EXPECT_TRUE(run.pane->modes_restored());
}

// The line editor's beep rings the terminal's bell: for a key it does not
// take, and for the 256th character of a paste, which it refuses.
TEST(Terminal, TheLineEditorsBeepRingsTheTerminalsBell) {
    for (bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "the 256th character" : "Up");
        PaneRun run;
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        EXPECT_FALSE(run.pane->bell_rung());
        if (paste) run.pane->send_text(std::string(256, 'n'));
        else run.pane->send_key("Up");
        EXPECT_TRUE(run.pane->wait_until([&] { return run.pane->bell_rung(); }));
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.unchanged());
    }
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

// The shell lines that start a pane in a Latin-1 locale (made in the build
// folder) and in the C locale.
const std::string latin1_locale = "export LOCPATH='" LOCALE_DIR "' LC_ALL=en_US.ISO-8859-1";
const std::string c_locale = "export LC_ALL=C";

// A terminal in another character set gets the screen in that set, cell
// for cell in the same columns: where the set lacks a glyph (Latin-1 and
// ASCII have no smiling face), a plain-ASCII stand-in, never UTF-8's bytes.
TEST(Terminal, InALatin1OrTheCLocaleTheScreenIsInThatCharacterSetInTheSameColumns) {
    struct Case {
        std::string locale, prefix;
    } cases[] = {
        {"Latin-1", latin1_locale},
        {"C", c_locale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        PaneRun::Options o;
        o.prefix = c.prefix;
        PaneRun run(o);
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        run.pane->send_text("Y");
        run.pane->send_key("C-a");  // the smiling face, 01h
        run.pane->send_key("C-q");  // the left-pointing triangle, 11h
        ASSERT_TRUE(run.row_becomes(3, prompt + " Yo<")) << run.pane->screen_text();
        EXPECT_EQ(run.pane->cursor_col(), 29);
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.unchanged());
        std::string log = run.pane->output_log();
        EXPECT_NE(log.find(prompt), std::string::npos) << log;
        for (unsigned char b : log)
            if (b >= 0x80) {
                ADD_FAILURE() << "a byte of " << int(b) << " went to the terminal: " << log;
                break;
            }
    }
}

// A typed character that the terminal's set has and the PC lacks, or a
// byte that is no character of the set, is a character the line lost:
// Y followed by it is not Y.
TEST(Terminal, InALatin1OrTheCLocaleACharacterThePcLacksIsNoY) {
    struct Case {
        std::string locale, prefix, typed;
    } cases[] = {
        {"Latin-1", latin1_locale, "Y\xA4"},  // ¤
        {"C", c_locale, "Y\xE2\x82\xAC"},  // a UTF-8 terminal's €
        {"C", c_locale, "Y\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        PaneRun::Options o;
        o.prefix = c.prefix;
        PaneRun run(o);
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        run.pane->send_text(c.typed);
        ASSERT_TRUE(run.row_becomes(3, prompt + " Y")) << run.pane->screen_text();
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.unchanged());
    }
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

// The shell's prompt will not land inside the dialogue.
bool at_start_of_empty_line(PaneRun& run) {
    return run.pane->cursor_col() == 1 && run.row(run.pane->cursor_row()).empty();
}

// Every signal whose default ends the process: the terminal gets its modes,
// its cursor and a fresh line back, and the program ends by that signal.
class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsTheProgramAsTheSignalWould) {
    int sig = GetParam();
    PaneRun::Options o;
    o.prefix = "ulimit -c 0";  // SIGQUIT and SIGXCPU would leave a core
    PaneRun run(o);
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("x");
    ASSERT_TRUE(run.row_becomes(3, prompt + " x"));
    run.pane->signal_program(sig);
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 128 + sig);
    EXPECT_TRUE(run.pane->modes_restored());
    EXPECT_TRUE(run.pane->cursor_visible());
    EXPECT_TRUE(at_start_of_empty_line(run)) << run.pane->screen_text();
    EXPECT_EQ(run.row(3), prompt + " x");
    EXPECT_TRUE(run.unchanged());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                         SIGXCPU, SIGPWR, SIGRTMIN, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                             if (info.param >= SIGRTMIN) return "RT" + std::to_string(info.param - SIGRTMIN);
                             return std::string(sigabbrev_np(info.param));
                         });

// A record that the file-size limit would cut is not written: reported as
// on a full disk, the file as it was; the limit's signal kills nothing.
TEST(Terminal, PastTheFileSizeLimitTheRecordsWriteIsReportedAsOnAFullDisk) {
    PaneRun::Options o;
    o.launcher = "prlimit --fsize=" + std::to_string(test::pattern_at + 8);
    o.target = native::target_bytes().substr(0, test::pattern_at + 5);
    PaneRun run(o);
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("Y");
    run.pane->send_key("Enter");
    ASSERT_TRUE(run.pane->wait_until([&] {
        std::string screen = run.pane->screen_text();
        return screen.find("Disk full") != std::string::npos && screen.find("Hit any key") != std::string::npos &&
               run.pane->keys_taken();
    })) << run.pane->screen_text();
    run.pane->send_text(" ");
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 1);
    EXPECT_TRUE(run.pane->modes_restored());
    EXPECT_TRUE(at_start_of_empty_line(run)) << run.pane->screen_text();
    EXPECT_EQ(native::read_file(run.folder / "QBASIC.EXE"), o.target);
}

TEST(Terminal, HelpAndAUsageErrorAreWrittenWithoutTakingTheTerminal) {
    struct Case {
        std::string args, second_row;
        int exit_code;
    } cases[] = {
        {"--help", "Usage: filtmend [--help | --version]", 0},
        {"now", "filtmend: unexpected argument 'now'; usage: filtmend [--help | --version]", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        PaneRun::Options o;
        o.prefix = "echo before";
        o.redirections = c.args;
        PaneRun run(o);
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), c.exit_code);
        EXPECT_EQ(run.row(1), "before");  // not cleared
        EXPECT_EQ(run.row(2), c.second_row);
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_TRUE(run.unchanged());
    }
}

// A program that cannot show its warning or read its answer does nothing.
TEST(Terminal, AClosedStandardHandleOrLostOutputAtATerminalLeavesTheFileAlone) {
    struct Case {
        std::string redirections, message;
        int exit_code;
    } cases[] = {
        {"<&-", "filtmend: standard input is closed; nothing was done", 2},
        {">&-", "filtmend: standard output is closed; nothing was done", 2},
        {"2>&-", "", 2},
        {"0>/dev/null", "filtmend: standard input cannot be read; nothing was done", 2},  // as nohup leaves it
        {"> /dev/full", "filtmend: standard output: No space left on device; the run was stopped", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirections);
        PaneRun::Options o;
        o.prefix = "echo before";
        o.redirections = c.redirections;
        PaneRun run(o);
        // No key is needed: the program ends before it would read one.
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), c.exit_code);
        if (c.exit_code == 2) {
            EXPECT_EQ(run.row(1), "before");
            EXPECT_EQ(run.row(2), c.message);
        } else {
            EXPECT_NE(run.pane->screen_text().find(c.message), std::string::npos) << run.pane->screen_text();
        }
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_TRUE(run.unchanged());
    }
}

TEST(Terminal, ATerminalNarrowerThanFortyColumnsIsRefused) {
    for (int columns : {39, 30}) {
        SCOPED_TRACE(columns);
        PaneRun::Options o;
        o.columns = columns;
        o.prefix = "echo before";
        PaneRun run(o);
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 2);
        EXPECT_EQ(run.row(1), "before");
        std::string said;  // the message, wrapped over the rows
        for (const std::string& r : run.pane->rows()) said += r + std::string(size_t(columns) - r.size(), ' ');
        std::string want = "filtmend: the terminal is " + std::to_string(columns) + " columns wide; it needs at least 40";
        EXPECT_NE(said.find(want), std::string::npos) << run.pane->screen_text();
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_TRUE(run.unchanged());
    }
}

TEST(Terminal, AnUnknownTerminalIsNamedWithItsControlBytesMadeVisible) {
    PaneRun::Options o;
    o.prefix = "TERM=$(printf 'x\\033[31my\\033[2Jz'); export TERM";
    PaneRun run(o);
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 1);
    EXPECT_EQ(run.row(1), "filtmend: no terminal description for TERM=x^[[31my^[[2Jz") << run.pane->screen_text();
    EXPECT_TRUE(run.unchanged());
}

TEST(Terminal, ABreakFromRedirectedInputLeavesTheCursorAtTheStartOfAnEmptyLine) {
    PaneRun::Options o;
    o.stdin_bytes = "ab\003";
    o.redirections = "< ../control/stdin.bin";
    PaneRun run(o);
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 1);
    EXPECT_EQ(run.row(3), prompt + " ab*Break*");
    EXPECT_EQ(run.pane->cursor_row(), 4);
    EXPECT_TRUE(at_start_of_empty_line(run)) << run.pane->screen_text();
    EXPECT_TRUE(run.unchanged());
}

// The terminal's cursor shape is its own affair until the insert shape is
// shown; then the terminal's reset follows at the end.
TEST(Terminal, TheCursorShapeIsLeftAloneUnlessTheInsertShapeWasShown) {
    auto shapes = [](const std::string& log) {
        std::vector<std::string> found;  // every DECSCUSR, "CSI n SP q"
        for (size_t at = log.find("\033["); at != std::string::npos; at = log.find("\033[", at + 1))
            if (at + 4 < log.size() && isdigit(uint8_t(log[at + 2])) && log.compare(at + 3, 2, " q") == 0)
                found.push_back(log.substr(at + 2, 1));
        return found;
    };
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "with the insert shape" : "never changed");
        PaneRun run;
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        if (insert) run.pane->send_key("IC");
        run.pane->send_text("N");
        ASSERT_TRUE(run.row_becomes(3, prompt + " N"));
        run.pane->send_key("Enter");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        std::vector<std::string> sent = shapes(run.pane->output_log());
        if (insert) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), "1");  // the block
            EXPECT_EQ(sent.back(), "2");   // the terminal's reset (Se), at the end
        } else {
            EXPECT_TRUE(sent.empty()) << sent.size() << " shapes sent, the first " << sent.front();
        }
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
        ASSERT_TRUE(run.pane->wait_until([&] { return run.pane->program_stopped() && !run.pane->program_in_foreground(); }));
        if (stop == SIGTSTP) {
            EXPECT_TRUE(run.pane->modes_as_before());
            EXPECT_TRUE(run.pane->cursor_visible());
        }
        run.pane->write_to_terminal("\033[H\033[2Jshell output");
        ASSERT_TRUE(run.pane->wait_until([&] { return run.row(1) == "shell output"; }));

        run.pane->continue_in_foreground();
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

// Typed before the program took the terminal: its line mode has turned the
// Enter into LF by then, which still ends the answer; Ctrl-J at the prompt
// is Enter too.
TEST(Terminal, AnEnterTypedAheadInLineModeAndCtrlJAreEnter) {
    {
        SCOPED_TRACE("typed ahead");
        PaneRun::Options o;
        o.prefix = "while [ ! -e ../control/typed ]; do sleep 0.01; done";
        PaneRun run(o);
        run.pane->send_text("Y");
        run.pane->send_key("Enter");
        // The line is complete in the terminal's queue before the program starts.
        ASSERT_TRUE(run.pane->wait_until([&] { return run.pane->waiting_input() == 2; })) << run.pane->screen_text();
        native::write_file(run.control / "typed", "");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.row(1), "The patch was successful, QBASIC.EXE was changed.") << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.patched());
    }
    {
        SCOPED_TRACE("Ctrl-J");
        PaneRun run;
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        run.pane->send_text("Y");
        run.pane->send_key("C-j");
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 0);
        EXPECT_TRUE(run.patched());
    }
}

// Stopped as a job and ended while the shell has the terminal (kill %1:
// SIGTERM, then SIGCONT): the program ends at once and leaves the terminal
// as the shell has it, neither its modes nor its screen touched.
TEST(Terminal, AStoppedJobEndedByASignalLeavesTheTerminalToTheShell) {
    PaneRun run(80, 25, FOREGROUND_JOB_PROGRAM);
    ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
    run.pane->send_text("Y");
    ASSERT_TRUE(run.row_becomes(3, prompt + " Y"));
    run.pane->signal_program(SIGTSTP);
    ASSERT_TRUE(run.pane->wait_until([&] { return run.pane->program_stopped() && !run.pane->program_in_foreground(); }));
    run.pane->write_to_terminal("\033[H\033[2Jshell output\r\n");
    ASSERT_TRUE(run.pane->wait_until([&] { return run.row(1) == "shell output"; }));

    run.pane->signal_program(SIGTERM);
    run.pane->signal_program(SIGCONT);
    ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
    EXPECT_EQ(run.pane->exit_code(), 128 + SIGTERM);
    EXPECT_EQ(run.row(1), "shell output");
    EXPECT_EQ(run.row(3), "") << run.pane->screen_text();
    EXPECT_EQ(run.pane->cursor_row(), 2);
    EXPECT_EQ(run.pane->cursor_col(), 1);
    EXPECT_TRUE(run.pane->modes_restored());
    EXPECT_TRUE(run.unchanged());
}

// With the answer read from a pipe, Ctrl-C on the terminal (the terminal's
// own SIGINT) and SIGINT from elsewhere are the Break while the answer is
// read: "*Break*" after what came so far, no key wait.
TEST(Terminal, AnInterruptWhileTheAnswerIsReadFromAPipeIsABreak) {
    for (bool from_terminal : {true, false}) {
        SCOPED_TRACE(from_terminal ? "Ctrl-C on the terminal" : "SIGINT");
        PaneRun::Options o;
        o.launcher = FOREGROUND_JOB_PROGRAM;  // Ctrl-C reaches the program's group only
        o.prefix = "mkfifo ../control/answer";
        o.redirections = "< ../control/answer";
        PaneRun run(o);
        ASSERT_TRUE(run.pane->wait_until([&] { return fs::exists(run.control / "answer"); }));
        int pipe_fd = open((run.control / "answer").c_str(), O_RDWR | O_CLOEXEC);  // held open: no end of input
        ASSERT_GE(pipe_fd, 0);
        ASSERT_EQ(write(pipe_fd, "ab", 2), 2);
        // Typed characters from redirected input are shown only with the next
        // command: wait until both are read.
        ASSERT_TRUE(run.pane->wait_until([&] {
            int unread = -1;
            return run.row(3) == prompt && ioctl(pipe_fd, FIONREAD, &unread) == 0 && unread == 0;
        })) << run.pane->screen_text();
        if (from_terminal) run.pane->send_key("C-c");
        else run.pane->signal_program(SIGINT);
        bool ended = run.pane->wait_for_end();
        close(pipe_fd);
        ASSERT_TRUE(ended) << run.pane->screen_text();
        EXPECT_EQ(run.pane->exit_code(), 1);
        EXPECT_EQ(run.row(3), prompt + " ab*Break*") << run.pane->screen_text();
        EXPECT_TRUE(at_start_of_empty_line(run)) << run.pane->screen_text();
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_TRUE(run.unchanged());
    }
}

// Standard output through a pipe whose reader writes to the same terminal:
// its lines come out as lines (the terminal's output processing is left
// on), the echo of the answer follows the question where that reader left
// the cursor, and gives way to what the pipe brings next.
TEST(Terminal, OutputPipedToAReaderOnTheSameTerminalIsShownAsLinesWithTheEchoAfterTheQuestion) {
    struct Case {
        std::string typed, last_key, row3, row4;
        int cursor_row, cursor_col;
        bool patched;
    } cases[] = {
        {"Yx", "Enter", prompt + " Y", "The patch was successful, QBASIC.EXE was changed.", 5, 1, true},
        {"Nx", "Enter", prompt + " N", "", 4, 1, false},
        {"abx", "C-c", prompt + " *Break*", "", 3, 33, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " " + c.last_key);
        PaneRun::Options o;
        o.redirections = "| cat";
        PaneRun run(o);
        ASSERT_TRUE(run.row_becomes(3, prompt)) << run.pane->screen_text();
        EXPECT_EQ(run.row(1), "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.");
        EXPECT_EQ(run.row(2), "If you have, press Y and enter to continue, any other key to abort.");
        run.pane->send_text(c.typed);
        run.pane->send_key("BSpace");
        std::string echo = c.typed.substr(0, c.typed.size() - 1);
        ASSERT_TRUE(run.row_becomes(3, prompt + " " + echo)) << run.pane->screen_text();
        EXPECT_EQ(run.pane->cursor_col(), 26 + int(echo.size()));
        run.pane->send_key(c.last_key);
        ASSERT_TRUE(run.pane->wait_for_end()) << run.pane->screen_text();
        EXPECT_EQ(run.row(1), "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.") << run.pane->screen_text();
        EXPECT_EQ(run.row(2), "If you have, press Y and enter to continue, any other key to abort.");
        EXPECT_EQ(run.row(3), c.row3);
        EXPECT_EQ(run.row(4), c.row4);
        EXPECT_EQ(run.row(5), "");
        EXPECT_EQ(run.pane->cursor_row(), c.cursor_row);
        EXPECT_EQ(run.pane->cursor_col(), c.cursor_col);
        EXPECT_TRUE(run.pane->modes_restored());
        EXPECT_EQ(run.patched(), c.patched);
    }
}
