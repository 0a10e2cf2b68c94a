// The native program as a Unix command: its arguments, closed or failing
// standard handles, and a folder that can be searched but not read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/host/native.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

const std::string& patched = test::replacement;

// The target lies in c, where the program is run, and the standard input file lies one level up,
// so c holds nothing but the target at the start. temp has to be declared before c, whose
// initializer uses its path.
struct Folder {
    native::TempFolder temp;
    fs::path c = temp.path() / "c";
    explicit Folder(const std::string& target_name = "QBASIC.EXE") {
        fs::create_directory(c);
        native::write_file(c / target_name, native::target_bytes());
    }
    // Standard input from a file holding the answer Y.
    int answer_y() {
        native::write_file(temp.path() / "stdin", "Y\n");
        // The caller owns the descriptor and must close it.
        return open((temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    }
    native::Finished run(const std::vector<std::string>& args, native::Handles h = {}) {
        std::vector<std::string> argv = {FILTMEND_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // The answer Y is supplied only when the caller gave no standard input. in remembers a
        // descriptor opened here, so that one is closed after the run and a caller's own is left
        // open.
        int in = h.stdin_fd < 0 ? (h.stdin_fd = answer_y()) : -1;
        native::Finished f = native::run_detached(argv, c, h);
        if (in >= 0) close(in);
        return f;
    }
    std::optional<std::string> target(const std::string& name = "QBASIC.EXE") { return native::read_file(c / name); }
};

}  // namespace

TEST(Command, HelpAndVersionGoToStandardOutputAndTouchNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string starts_with;
    } cases[] = {
        {{"--help"}, "Usage: filtmend [--help | --version]\n"},
        {{"-h"}, "Usage: filtmend [--help | --version]\n"},
        {{"--version"}, std::string("filtmend ") + filtmend_version + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Folder f;
        native::Finished run = f.run(c.args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_TRUE(run.output.starts_with(c.starts_with)) << run.output;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(f.target(), native::target_bytes());  // the answer Y was there to be read
    }
    // The loop above compares only the start of the output; here the rest of the help is searched
    // for the facts a user needs, the exit statuses among them.
    Folder f;
    std::string help = f.run({"--help"}).output;
    for (const char* fact : {"QBASIC.EXE", "current directory", "Do you wish to continue", "Exit status: 0",
                             "; 1 not patched", "; 2 wrong arguments"})
        EXPECT_NE(help.find(fact), std::string::npos) << fact << " is not in\n" << help;
    EXPECT_NE(help.find(std::string("filtmend ") + filtmend_version), std::string::npos) << help;
}

TEST(Command, AnyOtherArgumentIsAOneLineUsageErrorAndNothingIsDone) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"anything"}, "anything"},   {{"-x"}, "-x"},       {{"--helpx"}, "--helpx"},
        {{"--help", "x"}, "x"},       {{"--", "y"}, "y"},   {{"QBASIC.EXE"}, "QBASIC.EXE"},
        {{"a\033[2Jb"}, "a^[[2Jb"},  // shown with its control byte made visible
        {{"/?"}, "/?"},               // a file name here; only filtmend.exe takes it for the help
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Folder f;
        native::Finished run = f.run(c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors,
                  "filtmend: unexpected argument '" + c.named + "'; usage: filtmend [--help | --version]\n");
        EXPECT_EQ(f.target(), native::target_bytes());
    }
    Folder f;
    native::Finished end_of_options = f.run({"--"});
    EXPECT_EQ(end_of_options.exit_code, 0);
    EXPECT_EQ(f.target(), native::target_bytes(patched));
}

// POSIX open returns the lowest free descriptor, so with a standard handle closed the target
// itself could become descriptor 0, 1 or 2, and messages could be written into it. That is why the
// check has to come before the file is opened.
TEST(Command, AClosedStandardHandleAtStartIsAnErrorAndTheFileIsNotOpened) {
    struct Case {
        int closed;
        std::string message;
    } cases[] = {
        {0, "filtmend: standard input is closed; nothing was done\n"},
        {1, "filtmend: standard output is closed; nothing was done\n"},
        {2, ""},  // nowhere to say it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        Folder f;
        native::Handles h;
        h.closed = {c.closed};
        native::Finished run = f.run({}, h);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.errors, c.message);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(f.target(), native::target_bytes());
    }
}

// The warning is not shown, so the file must not be patched: the first
// failed write to standard output ends the run, before the answer is read.
TEST(Command, AFailedWriteToStandardOutputStopsTheRunBeforeTheFileIsTouched) {
    // The error texts are the system's own for ENOSPC and EPIPE. For the second to be printed, the
    // program must outlive SIGPIPE, whose default action would kill it before it could report
    // anything.
    struct Case {
        std::string what, error;
    } cases[] = {
        {"/dev/full", "No space left on device"},
        {"a pipe whose reader has gone", "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        native::Handles h;
        int pipe_ends[2] = {-1, -1};
        if (c.what == "/dev/full") {
            h.stdout_path = fs::path("/dev/full");
        } else {
            ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
            // The read end is closed before the program starts, so its very first write fails
            // instead of landing in the pipe's buffer.
            close(pipe_ends[0]);
            h.stdout_fd = pipe_ends[1];
        }
        native::Finished run = f.run({}, h);
        // The write end belongs to the test. It stays -1 in the /dev/full case, where there is
        // nothing to close.
        if (pipe_ends[1] >= 0) close(pipe_ends[1]);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, "filtmend: standard output: " + c.error + "; the run was stopped\n");
        EXPECT_EQ(f.target(), native::target_bytes());
    }
    // --version meets the same failed write, but its message leaves out "the run was stopped", as
    // no patching run had begun.
    Folder f;
    native::Handles h;
    h.stdout_path = fs::path("/dev/full");
    native::Finished version = f.run({"--version"}, h);
    EXPECT_EQ(version.exit_code, 1);
    EXPECT_EQ(version.errors, "filtmend: standard output: No space left on device\n");
}

// A folder that can be searched but not read (mode 711 for others): the
// exact names are opened without a listing; other spellings need one.
TEST(Command, AFolderThatCannotBeListedStillGivesTheExactNames) {
    // The name is the spelling on disk. All capitals and all small letters are found by opening
    // them directly; the mixed spelling could only be matched by reading the folder, which is
    // denied here.
    struct Case {
        std::string name;
        bool found;
    } cases[] = {{"QBASIC.EXE", true}, {"qbasic.exe", true}, {"QBasic.exe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(c.name);
        // The outer folder needs search permission for others too, or the unprivileged program
        // could not reach c at all.
        fs::permissions(f.temp.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        fs::permissions(f.c, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
        native::Handles h;
        // Root passes over permission checks, so without this a run of the tests as root would
        // list the folder and find the mixed spelling.
        h.unprivileged = true;
        native::Finished run = f.run({}, h);
        // Full access comes back before the checks, since clearing away a folder's contents needs
        // it to be readable and writable.
        fs::permissions(f.c, fs::perms::owner_all);
        EXPECT_EQ(run.exit_code, c.found ? 0 : 1) << run.output << run.errors;
        // A target that was not found must still hold the pattern, byte for byte as it was
        // written.
        EXPECT_EQ(f.target(c.name), native::target_bytes(c.found ? patched : test::pattern));
        if (!c.found) {
            EXPECT_NE(run.output.find("File not found"), std::string::npos) << run.output;
        }
    }
}
