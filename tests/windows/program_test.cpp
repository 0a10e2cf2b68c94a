// filtmend.exe under Wine as a Windows command: its arguments, redirected
// standard input and output (files and pipes, DOS's CR LF kept), a file that
// another Windows program holds open for writing, and the console given
// back after a run in a tmux pane.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/host/native.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/windows/windows_build.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

// The length 5 is given because a string built from the literal alone would stop at the first zero
// byte, after "*.*". With both zero bytes the text is as long as the "*.TXT" that it replaces.
const std::string patched = std::string("*.*\0\0", 5);
const std::string warnings =
    "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.\r\n"
    "If you have, press Y and enter to continue, any other key to abort.\r\n";
const std::string success = "The patch was successful, QBASIC.EXE was changed.\r\n";

struct Folder {
    native::TempFolder temp;
    fs::path c = temp.path() / "c";
    explicit Folder(const std::string& target_name = "QBASIC.EXE") {
        fs::create_directory(c);
        if (!target_name.empty()) native::write_file(c / target_name, native::target_bytes());
    }
    // Standard input from a file of these bytes.
    native::Finished run(const std::vector<std::string>& args, const std::string& input) {
        native::write_file(temp.path() / "stdin", input);
        int in = open((temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<std::string> argv = {FILTMEND_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        native::Finished f = native::run_detached(argv, c, in);
        close(in);
        return f;
    }
    std::optional<std::string> target(const std::string& name = "QBASIC.EXE") { return native::read_file(c / name); }
    // A tmux pane's folder for its own files, and a launch in the drive's folder.
    fs::path control() {
        fs::create_directories(temp.path() / "control");
        return temp.path() / "control";
    }
    native::TmuxPane::Launch pane_launch() const {
        native::TmuxPane::Launch launch;
        launch.folder = c;
        return launch;
    }
};

std::string quote(const std::string& s) { return "'" + s + "'"; }

// The filtmend.exe that the tests take, as the wrapper does.
std::string filtmend_exe() { return (native::windows_build() / "filtmend.exe").string(); }

// A path of this machine as Wine's programs name it: on drive Z.
std::string wine_path(const fs::path& p) {
    std::string s = "Z:" + fs::absolute(p).string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

const std::string prompt = "Do you wish to continue?";

bool shows_row(native::TmuxPane& pane, const std::string& text) {
    return pane.wait_until([&] {
        for (const std::string& r : pane.rows())
            if (r == text) return true;
        return false;
    });
}

}  // namespace

// Windows users ask for the help with /?, as of every command of Windows;
// /h and /help too, and the POSIX spellings.
TEST(WindowsCommand, HelpAndVersionGoToStandardOutputWithWindowsLineEnds) {
    Folder f;
    native::Finished help = f.run({"--help"}, "Y\r\n");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: filtmend [/? | --help | --version]\r\n")) << help.output;
    EXPECT_NE(help.output.find("see FILTMEND.TXT.\r\n"), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find("\n\n"), std::string::npos) << "a bare line feed in\n" << help.output;
    for (const char* spelling : {"/?", "-?", "-h", "/h", "/H", "/help", "/HELP", "/Help"}) {
        SCOPED_TRACE(spelling);
        native::Finished same = f.run({spelling}, "Y\r\n");
        EXPECT_EQ(same.exit_code, 0);
        EXPECT_EQ(same.output, help.output);
        EXPECT_EQ(same.errors, "");
    }
    native::Finished version = f.run({"--version"}, "Y\r\n");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, std::string("filtmend ") + filtmend_version + "\r\n");
    EXPECT_EQ(f.target(), native::target_bytes());
}

// The help speaks of what a Windows user has: the console, folders, and
// the exit codes that Windows can give (its file names have one spelling).
TEST(WindowsCommand, TheHelpSpeaksOfTheConsoleAndFolders) {
    Folder f;
    std::string help = f.run({"/?"}, "Y\r\n").output;
    for (const char* fact :
         {"in the current folder", "typed in the console", "a file or a pipe",
          "2 a wrong argument, no standard input, output or error, or a\r\nconsole narrower than 40"})
        EXPECT_NE(help.find(fact), std::string::npos) << fact << " is not in\n" << help;
    for (const char* posix : {"terminal", "directory", "spellings"})
        EXPECT_EQ(help.find(posix), std::string::npos) << posix << " is in\n" << help;
}

TEST(WindowsCommand, AnyOtherArgumentIsAUsageErrorWithExitCode2) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"x"}, {"--help", "x"}, {"/?", "x"}, {"/x"}, {"/?x"}, {"/"}, {"-help"}, {"/--help"}}) {
        SCOPED_TRACE(args.back());
        Folder f;
        native::Finished run = f.run(args, "Y\r\n");
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "filtmend: unexpected argument '" + args.back() +
                                  "'; usage: filtmend [/? | --help | --version]\r\n");
        EXPECT_EQ(f.target(), native::target_bytes());
    }
}

TEST(WindowsRedirected, AnswersFromAFileAndWritesDosLineEnds) {
    struct Case {
        std::string input, output;
        int exit_code;
        bool patched;
    } cases[] = {
        {"Y\r\n", warnings + "Do you wish to continue? Y\r\n" + success, 0, true},
        {"y\r\n", warnings + "Do you wish to continue? y\r\n" + success, 0, true},
        {"N\r\n", warnings + "Do you wish to continue? N\r\n", 0, false},
        {"\r\n", warnings + "Do you wish to continue? \r\n", 0, false},
        // As Windows editors may save the file: LF alone, UTF-8 with its mark.
        {"Y\n", warnings + "Do you wish to continue? Y\r\n" + success, 0, true},
        {"\xEF\xBB\xBFY\r\n", warnings + "Do you wish to continue? Y\r\n" + success, 0, true},
        {"\xEF\xBB\xBF y\n", warnings + "Do you wish to continue?  y\r\n" + success, 0, true},
        {"\xEF\xBB\xBFN\n", warnings + "Do you wish to continue? N\r\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::printable(c.input));
        Folder f;
        native::Finished run = f.run({}, c.input);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(f.target(), native::target_bytes(c.patched ? patched : "*.TXT"));
    }
}

TEST(WindowsRedirected, AnswersFromAPipe) {
    Folder f;
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    // Three bytes fit in the pipe's buffer, so the write does not wait for a reader that has not
    // started yet. Closing the write end then lets the program meet the end of its input after the
    // answer.
    ASSERT_EQ(write(p[1], "Y\r\n", 3), 3);
    close(p[1]);
    native::Finished run = native::run_detached({FILTMEND_PROGRAM}, f.c, p[0]);
    close(p[0]);
    EXPECT_EQ(run.output, warnings + "Do you wish to continue? Y\r\n" + success);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(f.target(), native::target_bytes(patched));
}

TEST(WindowsRedirected, AMissingFileIsReportedAndNotCreated) {
    // No target is made here. The error is expected only after the question and the echoed answer.
    Folder f("");
    native::Finished run = f.run({}, "Y\r\n");
    EXPECT_TRUE(test::matches_with_segment(
        warnings + "Do you wish to continue? Y\r\n\r\nFile not found in module FILTMEND at address SSSS:0061\r\n",
        run.output))
        << run.output;
    EXPECT_EQ(run.exit_code, 1);
    // An open that creates what it does not find would leave a file here.
    EXPECT_TRUE(fs::is_empty(f.c));
}

// The success line comes only once the record is on the disk: the commit
// is Windows' flush of the file (an fsync under Wine), and a disk that
// refuses the cached bytes there is reported as at a close, before any
// success line. strace makes that fsync fail.
TEST(WindowsRedirected, ADiskThatRefusesTheCommittedRecordIsReportedInPlaceOfTheSuccessLine) {
    // A full disk there is a device fault: the bytes it took are lost.
    for (auto [error, report] : {std::pair{"EIO", "Disk not ready"}, std::pair{"ENOSPC", "Device fault"}}) {
        SCOPED_TRACE(error);
        Folder f;
        native::write_file(f.temp.path() / "stdin", "Y\r\n");
        int in = open((f.temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
        native::Finished run = native::run_detached(
            {STRACE_PROGRAM, "-f", "-qq", "-o", "/dev/null", "-P", (f.c / "QBASIC.EXE").string(), "-e", "trace=fsync",
             "-e", std::string("inject=fsync:error=") + error, FILTMEND_PROGRAM},
            f.c, in);
        close(in);
        EXPECT_TRUE(test::matches_with_segment(warnings + "Do you wish to continue? Y\r\n\r\n" + report +
                                                   " in module FILTMEND at address SSSS:00CE\r\n",
                                               run.output))
            << run.output;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.errors.find("the run failed after QBASIC.EXE was changed"), std::string::npos) << run.errors;
    }
}

TEST(WindowsRedirected, FindsTheFileByWindowsCaseInsensitiveNames) {
    Folder f("qbasic.exe");
    native::Finished run = f.run({}, "Y\r\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(f.target("qbasic.exe"), native::target_bytes(patched));
    // On a file system that tells case apart, a second file under the capital name would mean that
    // the program had made a new one instead of finding the old.
    EXPECT_FALSE(fs::exists(f.c / "QBASIC.EXE"));
}

TEST(WindowsRedirected, AReadOnlyFileIsNotWritten) {
    Folder f;
    // Nobody keeps write permission. The expected message and its address, 00CE, differ from the
    // 0061 of a missing or held file.
    fs::permissions(f.c / "QBASIC.EXE", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    native::Finished run = f.run({}, "Y\r\n");
    EXPECT_TRUE(test::matches_with_segment(
        warnings + "Do you wish to continue? Y\r\n\r\nPath/File access error in module FILTMEND at address SSSS:00CE\r\n",
        run.output))
        << run.output;
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(f.target(), native::target_bytes());
}

// Another Windows program, a process of its own, that holds the file open
// in the way kind names (tests/windows/hold_file.cpp) until it is let go.
class Holder {
public:
    Holder(const fs::path& folder, const std::string& kind) {
        int to_holder[2], from_holder[2];
        if (pipe2(to_holder, O_CLOEXEC) != 0 || pipe2(from_holder, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_holder[0], 0);
            dup2(from_holder[1], 1);
            if (chdir(folder.c_str()) != 0) _exit(126);
            execl(WINE_RUN, WINE_RUN, HOLD_FILE_EXE, kind.c_str(), "QBASIC.EXE", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_holder[0]);
        close(from_holder[1]);
        to_ = to_holder[1];
        char said[5] = {};
        held_ = read(from_holder[0], said, 5) == 5 && std::string(said, 5) == "held\n";
        close(from_holder[0]);
    }
    ~Holder() { let_go(); }
    bool held() const { return held_; }
    void let_go() {
        if (to_ >= 0) close(to_);
        to_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    bool held_ = false;
};

// DOS opens the file in compatibility mode: a program that holds it so that
// it cannot be written, whatever it does itself, is DOS's sharing violation,
// "Permission denied", at the open; one that lets others write does not
// stand in the way.
TEST(WindowsSharing, AFileThatAnotherProgramKeepsFromBeingWrittenIsPermissionDenied) {
    const std::string denied =
        warnings + "Do you wish to continue? Y\r\n\r\nPermission denied in module FILTMEND at address SSSS:0061\r\n";
    struct Case {
        const char* kind;
        bool patched;
    } cases[] = {
        {"read-deny-write", false},
        {"read-share-write", true},
        {"write", false},
        {"exclusive", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Folder f;
        Holder holder(f.c, c.kind);
        ASSERT_TRUE(holder.held()) << "the other program did not open the file";
        native::Finished run = f.run({}, "Y\r\n");
        if (c.patched) {
            EXPECT_EQ(run.output, warnings + "Do you wish to continue? Y\r\n" + success);
            EXPECT_EQ(run.exit_code, 0);
        } else {
            EXPECT_TRUE(test::matches_with_segment(denied, run.output)) << run.output;
            EXPECT_EQ(run.exit_code, 1);
        }
        holder.let_go();
        EXPECT_EQ(f.target(), native::target_bytes(c.patched ? patched : "*.TXT"));
        if (c.patched) continue;
        // Once it has let go, the patch goes through.
        EXPECT_EQ(f.run({}, "Y\r\n").exit_code, 0);
        EXPECT_EQ(f.target(), native::target_bytes(patched));
    }
}

TEST(WindowsConsole, ANarrowConsoleIsRefusedWithExitCode2) {
    Folder f;
    native::TmuxPane::Launch launch = f.pane_launch();
    launch.columns = 39;
    native::TmuxPane pane(f.control(), launch);
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_EQ(pane.exit_code(), 2);
    EXPECT_NE(pane.screen_text().find("at least 40"), std::string::npos) << pane.screen_text();
    EXPECT_EQ(f.target(), native::target_bytes());
}

// A console narrower than 80 columns gets the PC's 40-column screen, as the
// manual says: the warning wraps at column 40.
TEST(WindowsConsole, AConsoleNarrowerThan80ColumnsGetsThe40ColumnScreen) {
    struct Case {
        int columns;
        std::string row1, row2;
    } cases[] = {
        {79, "You should have saved QBASIC.EXE, possib", "ly as QBASIC.SAV."},
        {40, "You should have saved QBASIC.EXE, possib", "ly as QBASIC.SAV."},
        {80, "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.",
         "If you have, press Y and enter to continue, any other key to abort."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Folder f;
        native::TmuxPane::Launch launch = f.pane_launch();
        launch.columns = c.columns;
        native::TmuxPane pane(f.control(), launch);
        ASSERT_TRUE(pane.wait_until([&] {
            std::vector<std::string> rows = pane.rows();
            int r = pane.cursor_row();
            return r >= 1 && r <= int(rows.size()) && rows[size_t(r - 1)].starts_with("Do you wish to continue?");
        })) << pane.screen_text();
        std::vector<std::string> rows = pane.rows();
        EXPECT_EQ(rows[0], c.row1) << pane.screen_text();
        EXPECT_EQ(rows[1], c.row2) << pane.screen_text();
        pane.send_text("N");
        pane.send_key("Enter");
        ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
        EXPECT_EQ(pane.exit_code(), 0);
        EXPECT_EQ(f.target(), native::target_bytes());
    }
}

TEST(WindowsRedirected, OutputThatCannotBeWrittenStopsTheRunWithExitCode1) {
    Folder f;
    native::write_file(f.temp.path() / "stdin", "Y\r\n");
    int in = open((f.temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    // With its only read end closed, the pipe refuses whatever is written to it, from the first
    // byte on.
    close(p[0]);  // no reader
    native::Handles h;
    h.stdin_fd = in;
    h.stdout_fd = p[1];
    native::Finished run = native::run_detached({FILTMEND_PROGRAM}, f.c, h);
    close(p[1]);
    close(in);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.errors.find("filtmend: standard output: "), std::string::npos) << run.errors;
    // The error goes to standard error, which still works, and ends in CR LF as the output does.
    EXPECT_TRUE(run.errors.ends_with("; the run was stopped\r\n")) << run.errors;
    // The warning never went out, so the answer was not taken.
    EXPECT_EQ(f.target(), native::target_bytes());
}

// What the run shows before the file steps goes out before the file is
// opened: a reader that leaves after the first line, as `head -n 1` does,
// stops the run with the file unchanged, not after the patch.
TEST(WindowsRedirected, AReaderThatLeavesEarlyStopsTheRunBeforeTheFileIsTouched) {
    Folder f;
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(f.c.c_str()) != 0) _exit(126);
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl(FILTMEND_PROGRAM, FILTMEND_PROGRAM, nullptr);
        _exit(127);
    }
    close(in[0]);
    // Only the child may hold the write end now; otherwise the loop below would wait forever, not
    // read 0, if the program ended before its first line.
    close(out[1]);
    std::string seen;
    char buf[256];
    // A read may bring part of a line or several lines, so the pieces are gathered until a line
    // feed has come.
    while (seen.find('\n') == std::string::npos) {
        ssize_t n = read(out[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        seen.append(buf, size_t(n));
    }
    // The reader has to leave before the answer is sent. In the other order the program could take
    // the "Y" and finish the patch while its output still had a reader.
    close(out[0]);
    ASSERT_EQ(write(in[1], "Y\r\n", 3), 3);
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status has a meaning only after a normal exit, hence WIFEXITED first; a death by
    // signal fails the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(f.target(), native::target_bytes());
}

// Without a console keyboard (the answer from a pipe that stays silent), a
// Ctrl-C ends the program as it ends a console program, with the console
// given back.
TEST(WindowsConsole, ACtrlCWithoutAKeyboardEndsTheProgramAndGivesTheConsoleBack) {
    Folder f;
    native::TmuxPane::Launch launch = f.pane_launch();
    launch.launcher = "trap '' INT;";
    launch.prefix = "mkfifo silent && { sleep 600 > silent & }";
    launch.redirections = "< silent";
    native::TmuxPane pane(f.control(), launch);
    ASSERT_TRUE(pane.wait_until([&] {
        for (const std::string& r : pane.rows())
            if (r.find("Do you wish to continue?") != std::string::npos) return true;
        return false;
    })) << pane.screen_text();
    pane.send_key("C-c");
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_NE(pane.exit_code(), 0);
    // Wine's console gives the modes back after the program has ended.
    EXPECT_TRUE(pane.wait_until([&] { return pane.modes_as_before(); }));
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_EQ(f.target(), native::target_bytes());
}

// The keys typed after the answer are the shell's: the program takes from
// the console only the keys it reads, and cmd runs the line typed ahead.
TEST(WindowsConsole, KeysTypedAfterTheAnswerAreLeftForTheShell) {
    Folder f;
    native::TmuxPane::Launch launch = f.pane_launch();
    launch.launcher = "trap '' INT;";
    launch.command = quote(WINE_RUN) + " cmd /k " + quote(wine_path(filtmend_exe()));
    native::TmuxPane pane(f.control(), launch);
    ASSERT_TRUE(shows_row(pane, prompt)) << pane.screen_text();
    pane.send_text("N\recho typeahead-kept\r");
    EXPECT_TRUE(shows_row(pane, "typeahead-kept")) << pane.screen_text();
    EXPECT_TRUE(shows_row(pane, prompt + " N")) << pane.screen_text();
    pane.send_text("exit\r");
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_EQ(pane.exit_code(), 0);
    EXPECT_EQ(f.target(), native::target_bytes());
}

// A parent may start the program with Ctrl-C ignored, in a process group of
// its own as `start /b` does: while the answer is read, Ctrl-C is still the
// Break. (Under Wine such a program has a session of its own, out of reach
// of the terminal's Ctrl-C; the parent sends the console's Ctrl-C.)
TEST(WindowsConsole, CtrlCIsTheBreakWhenTheParentStartedTheProgramWithCtrlCIgnored) {
    Folder f;
    native::TmuxPane::Launch launch = f.pane_launch();
    launch.launcher = "trap '' INT;";
    launch.command = quote(WINE_RUN) + " " + quote(START_IN_NEW_GROUP_EXE) + " " +
                     quote(wine_path(f.control() / "ctrl-c")) + " " + quote(wine_path(filtmend_exe()));
    native::TmuxPane pane(f.control(), launch);
    ASSERT_TRUE(shows_row(pane, prompt)) << pane.screen_text();
    pane.send_text("ab");
    ASSERT_TRUE(shows_row(pane, prompt + " ab")) << pane.screen_text();
    native::write_file(f.control() / "ctrl-c", "");
    ASSERT_TRUE(shows_row(pane, "Hit any key to return to system")) << pane.screen_text();
    EXPECT_TRUE(shows_row(pane, prompt + " ab*Break*")) << pane.screen_text();
    pane.send_text("x");
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_EQ(pane.exit_code(), 1);
    // Wine's console gives the modes back after the program has ended.
    EXPECT_TRUE(pane.wait_until([&] { return pane.modes_as_before(); }));
    EXPECT_EQ(f.target(), native::target_bytes());
}

// The line editor's beep sounds on the console's terminal: for a key it
// does not take, and for the 256th character of a paste, which it refuses.
TEST(WindowsConsole, TheLineEditorsBeepSounds) {
    for (bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "the 256th character" : "Up");
        Folder f;
        native::TmuxPane::Launch launch = f.pane_launch();
        native::TmuxPane pane(f.control(), launch);
        ASSERT_TRUE(shows_row(pane, prompt)) << pane.screen_text();
        EXPECT_FALSE(pane.bell_rung());
        if (paste) pane.send_text(std::string(256, 'n'));
        else pane.send_key("Up");
        EXPECT_TRUE(pane.wait_until([&] { return pane.bell_rung(); }));
        pane.send_key("Enter");
        ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
        EXPECT_EQ(pane.exit_code(), 0);
        EXPECT_EQ(f.target(), native::target_bytes());
    }
}

// Standard output through a pipe whose reader writes to the same console
// (tests/windows/through_pipe.cpp, as `filtmend.exe | more` with both
// running at once): the console is not cleared, the echo of the answer
// follows the question where that reader left the cursor, and gives way to
// what the pipe brings next.
TEST(WindowsConsole, OutputPipedToAReaderOnTheSameConsoleLeavesWhatItShowsAndEchoesAfterTheQuestion) {
    struct Case {
        std::string typed, last_key, row4, row5;
        int cursor_row, cursor_col, exit_code;
        bool patched;
    } cases[] = {
        {"Yx", "Enter", prompt + " Y", "The patch was successful, QBASIC.EXE was changed.", 6, 1, 0, true},
        {"Nx", "Enter", prompt + " N", "", 5, 1, 0, false},
        {"abx", "C-c", prompt + " *Break*", "", 4, 33, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " " + c.last_key);
        Folder f;
        native::TmuxPane::Launch launch = f.pane_launch();
        // The shells ignore the terminal's Ctrl-C, which Wine makes the console's.
        launch.launcher = "trap '' INT;";
        launch.prefix = "echo before";  // on the terminal, which Wine's console takes over
        launch.command = quote(WINE_RUN) + " " + quote(THROUGH_PIPE_EXE) + " " + quote(wine_path(filtmend_exe()));
        native::TmuxPane pane(f.control(), launch);
        auto row = [&](int n) {
            std::vector<std::string> rows = pane.rows();
            return n <= int(rows.size()) ? rows[size_t(n - 1)] : "(no row " + std::to_string(n) + ")";
        };
        ASSERT_TRUE(pane.wait_until([&] { return row(4) == prompt; })) << pane.screen_text();
        pane.send_text(c.typed);
        pane.send_key("BSpace");
        std::string echo = c.typed.substr(0, c.typed.size() - 1);
        ASSERT_TRUE(pane.wait_until([&] { return row(4) == prompt + " " + echo && pane.cursor_col() == 26 + int(echo.size()); }))
            << pane.screen_text();
        pane.send_key(c.last_key);
        ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
        EXPECT_EQ(row(1), "before") << pane.screen_text();
        EXPECT_EQ(row(2), "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.");
        EXPECT_EQ(row(3), "If you have, press Y and enter to continue, any other key to abort.");
        EXPECT_EQ(row(4), c.row4);
        EXPECT_EQ(row(5), c.row5);
        EXPECT_EQ(row(6), "");
        // Where the reader left it.
        EXPECT_EQ(pane.cursor_row(), c.cursor_row);
        EXPECT_EQ(pane.cursor_col(), c.cursor_col);
        EXPECT_EQ(pane.exit_code(), c.exit_code);
        EXPECT_TRUE(pane.wait_until([&] { return pane.modes_as_before(); }));  // given back after the end
        EXPECT_EQ(f.target(), native::target_bytes(c.patched ? patched : "*.TXT"));
    }
}

// cmd opens CON for writing only for `filtmend > con`, a handle that
// GetConsoleMode refuses: a character device that is written like a file,
// so that the warning and the question reach the console before the
// answer is taken, never dropped as NUL's output is.
TEST(WindowsConsole, OutputRedirectedToConShowsTheDialogueOnTheConsole) {
    Folder f;
    native::TmuxPane::Launch launch = f.pane_launch();
    launch.command = quote(WINE_RUN) + " cmd /c " + quote(wine_path(filtmend_exe()) + " > con");
    native::TmuxPane pane(f.control(), launch);
    ASSERT_TRUE(shows_row(pane, "If you have, press Y and enter to continue, any other key to abort."))
        << pane.screen_text();
    ASSERT_TRUE(shows_row(pane, prompt)) << pane.screen_text();
    pane.send_text("Y");
    pane.send_key("Enter");
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_TRUE(shows_row(pane, "The patch was successful, QBASIC.EXE was changed.")) << pane.screen_text();
    EXPECT_EQ(pane.exit_code(), 0);
    EXPECT_EQ(f.target(), native::target_bytes(patched));
}
