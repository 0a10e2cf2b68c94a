// The native program's file steps as other Unix processes and limits meet
// them: the file-size limit, locks, a file that is not a regular one, two
// spellings of the name, output that fails around the file steps and a
// standard input that cannot be read. Redirected runs, no terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/host/native.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

const std::string& patched = test::replacement;
const std::string dialogue =
    "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.\n"
    "If you have, press Y and enter to continue, any other key to abort.\n"
    "Do you wish to continue? Y\n";

struct Folder {
    native::TempFolder temp;
    fs::path c = temp.path() / "c";
    explicit Folder(const std::string& target = native::target_bytes()) {
        fs::create_directory(c);
        if (!target.empty()) native::write_file(c / "QBASIC.EXE", target);
    }
    int answer_y() {
        native::write_file(temp.path() / "stdin", "Y\n");
        return open((temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    }
    // filtmend with the answer Y, after the given launcher's words.
    native::Finished run(std::vector<std::string> argv = {}, native::Handles h = {}) {
        argv.push_back(FILTMEND_PROGRAM);
        int in = h.stdin_fd < 0 ? (h.stdin_fd = answer_y()) : -1;
        native::Finished f = native::run_detached(argv, c, h);
        if (in >= 0) close(in);
        return f;
    }
    std::optional<std::string> target(const std::string& name = "QBASIC.EXE") { return native::read_file(c / name); }
};

// The fatal report's line after the dialogue.
std::string report(const std::string& message, const std::string& address) {
    return dialogue + "\n" + message + " in module FILTMEND at address SSSS:" + address + "\n";
}

}  // namespace

// A record that the file-size limit would cut is not written at all: the
// run says "Disk full" and the file is as it was, never a half-written
// pattern. A record that fits is written.
TEST(FileSteps, UnderAFileSizeLimitTheRecordIsWrittenWholeOrNotAtAll) {
    struct Case {
        size_t size, limit;
        bool fits;
    };
    const size_t whole = test::target_size, at = test::pattern_at;
    const Case cases[] = {
        {whole, at + 3, false},  // would leave *.*XT
        {whole, at + 4, false},  // would leave *.*\0T
        {whole, at, false},
        {at + 5, at + 6, false},  // would write the pattern and grow the file by one byte
        {at + 5, at + 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        std::string bytes = native::target_bytes().substr(0, c.size);
        Folder f(bytes);
        native::Finished run = f.run({PRLIMIT_PROGRAM, "--fsize=" + std::to_string(c.limit)});
        if (c.fits) {
            EXPECT_EQ(run.exit_code, 0) << run.output;
            std::string expected = bytes;
            expected.replace(at, 5, patched);
            expected.resize(at + 16, '\0');
            EXPECT_EQ(f.target(), expected);
            continue;
        }
        EXPECT_TRUE(test::matches_with_segment(report("Disk full", "00CE"), run.output)) << run.output;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(f.target(), bytes);
    }
}

// Another process's lock, fcntl or flock, is DOS's lock violation: the read
// of the record is refused with "Permission denied", the file unchanged.
TEST(FileSteps, ALockHeldByAnotherProcessIsPermissionDenied) {
    for (bool use_flock : {false, true}) {
        SCOPED_TRACE(use_flock ? "flock" : "fcntl");
        Folder f;
        int fd = open((f.c / "QBASIC.EXE").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ASSERT_EQ(use_flock ? flock(fd, LOCK_EX) : fcntl(fd, F_SETLK, &whole), 0);
        native::Finished run = f.run();
        close(fd);
        EXPECT_TRUE(test::matches_with_segment(report("Permission denied", "008B"), run.output)) << run.output;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(f.target(), native::target_bytes());
    }
    // A read lock of another reader conflicts with the write to come.
    Folder f;
    int fd = open((f.c / "QBASIC.EXE").c_str(), O_RDONLY | O_CLOEXEC);
    struct flock whole = {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &whole), 0);
    native::Finished run = f.run();
    close(fd);
    EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
    EXPECT_EQ(f.target(), native::target_bytes());
}

// Only a regular file is QBASIC.EXE: anything else is refused at the open
// with "Path/File access error", and a FIFO is left as it was, unread.
TEST(FileSteps, WhatIsNotARegularFileIsRefusedAtTheOpen) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"the null device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        {"the zero device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f("");
        c.make(f.c / "QBASIC.EXE");
        native::Finished run = f.run();
        EXPECT_TRUE(test::matches_with_segment(report("Path/File access error", "0061"), run.output)) << run.output;
        EXPECT_EQ(run.exit_code, 1);
    }
}

// The file is the one spelled QBASIC.EXE; without it, two spellings that
// differ only in case are refused before the dialogue, both named.
TEST(FileSteps, TwoSpellingsOfTheNameWithoutTheUpperCaseOneAreRefusedAtTheStart) {
    struct Case {
        std::vector<std::string> names;
        std::string patched_name, errors;
    } cases[] = {
        {{"QBasic.exe", "qBASIC.EXE"}, "",
         "filtmend: QBasic.exe and qBASIC.EXE differ only in case, and none is QBASIC.EXE; nothing was done\n"},
        {{"qbasic.exe", "QBasic.exe", "QBASIC.exe"}, "",
         "filtmend: QBASIC.exe, QBasic.exe and qbasic.exe differ only in case, and none is QBASIC.EXE; nothing was "
         "done\n"},
        {{"qbasic.exe", "QBasic.exe", "QBASIC.EXE"}, "QBASIC.EXE", ""},
        {{"QBasic.exe"}, "QBasic.exe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0] + " and others");
        Folder f("");
        for (const std::string& n : c.names) native::write_file(f.c / n, native::target_bytes());
        native::Finished run = f.run();
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exit_code, c.patched_name.empty() ? 2 : 0);
        if (c.patched_name.empty()) {
            EXPECT_EQ(run.output, "");
        }
        for (const std::string& n : c.names)
            EXPECT_EQ(f.target(n), native::target_bytes(n == c.patched_name ? patched : test::pattern)) << n;
    }
}

// A standard input that is open but cannot be read is refused at the
// start, as a closed one is: named, status 2, nothing shown or opened.
TEST(FileSteps, AStandardInputThatCannotBeReadIsRefusedAtTheStart) {
    for (std::string what : {"write-only", "a folder"}) {
        SCOPED_TRACE(what);
        Folder f;
        native::Handles h;
        h.stdin_fd = what == "a folder" ? open(f.c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                        : open((f.temp.path() / "in").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(h.stdin_fd, 0);
        native::Finished run = f.run({}, h);
        close(h.stdin_fd);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.errors, "filtmend: standard input cannot be read; nothing was done\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(f.target(), native::target_bytes());
    }
}

// Everything shown before the file steps, the echo of the answer and its
// line end too, is out before the file is opened: a reader that has gone
// by then leaves the file alone.
TEST(FileSteps, OutputBeforeTheFileStepsIsWrittenBeforeTheFileIsOpened) {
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
    close(out[1]);
    // The reader takes the first line and goes, as `head -n 1` does; then
    // the answer comes.
    std::string seen;
    char buf[256];
    while (seen.find('\n') == std::string::npos) {
        ssize_t n = read(out[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        seen.append(buf, size_t(n));
    }
    close(out[0]);
    ASSERT_EQ(write(in[1], "Y\n", 2), 2);
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(f.target(), native::target_bytes());
}

// A write to standard output that fails after the file was changed says
// so. The failures are injected into the writes to the output file: its
// second write is the echo of the answer, its third the success line.
TEST(FileSteps, AnOutputFailureSaysWhetherTheFileWasChanged) {
    struct Case {
        int failing_write;
        std::string errors;
        bool changed;
    } cases[] = {
        {2, "filtmend: standard output: No space left on device; the run was stopped\n", false},
        {3, "filtmend: standard output: No space left on device; the run was stopped after QBASIC.EXE was changed\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing_write);
        Folder f;
        fs::path out = f.temp.path() / "out.txt";
        native::Handles h;
        h.stdout_path = out;
        // The leak checker of a sanitized build cannot work under ptrace.
        native::Finished run = f.run({STRACE_PROGRAM, "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                      "-P", out.string(), "-e", "trace=write", "-e",
                                      "inject=write:error=ENOSPC:when=" + std::to_string(c.failing_write)},
                                     h);
        if (run.errors.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.errors;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(f.target(), native::target_bytes(c.changed ? patched : test::pattern));
        EXPECT_EQ(native::read_file(out), c.changed ? dialogue : dialogue.substr(0, dialogue.size() - 2));
    }
}

namespace {

// The lines of a strace log from the program's file and output calls.
std::vector<std::string> trace_lines(const fs::path& log) {
    std::vector<std::string> lines;
    std::string text = native::read_file(log).value_or(""), line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

size_t first_line(const std::vector<std::string>& lines, const std::string& start, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].starts_with(start)) return i;
    return lines.size();
}

}  // namespace

// As on DOS, where the record is committed before the success line: the
// written record reaches the disk (fdatasync) before the line is written,
// then the file is closed.
TEST(FileSteps, TheRecordIsOnTheDiskBeforeTheSuccessLine) {
    Folder f;
    fs::path log = f.temp.path() / "trace";
    native::Handles h;
    h.stdout_path = f.temp.path() / "out.txt";
    native::Finished run = f.run({STRACE_PROGRAM, "-qq", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                                  "trace=openat,write,fsync,fdatasync,close"},
                                 h);
    if (run.errors.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.errors;
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_EQ(f.target(), native::target_bytes(patched));
    std::vector<std::string> lines = trace_lines(log);
    size_t open = 0;
    while (open < lines.size() && !(lines[open].starts_with("openat(") && lines[open].find(", \"QBASIC.EXE\"") != std::string::npos))
        ++open;
    ASSERT_LT(open, lines.size()) << native::read_file(log).value_or("");
    std::string fd = lines[open].substr(lines[open].rfind("= ") + 2);
    // The loader may have used the same descriptor before: look after the open.
    size_t record = first_line(lines, "write(" + fd + ", \"*.*\\0\\0", open);
    size_t sync = lines.size();
    for (std::string call : {"fdatasync(", "fsync("}) sync = std::min(sync, first_line(lines, call + fd + ")", open));
    size_t closed = first_line(lines, "close(" + fd + ")", open);
    size_t success = first_line(lines, "write(1, \"The patch was successful");
    std::string all = native::read_file(log).value_or("");
    EXPECT_LT(record, lines.size()) << all;
    EXPECT_LT(success, lines.size()) << all;
    EXPECT_LT(record, sync) << all;
    EXPECT_LT(sync, success) << "no sync of the record before the success line:\n" << all;
    EXPECT_LT(sync, closed) << all;
}

// A commit that fails is the failure a close of the file would report, and
// no success line follows: the bytes may not be on the disk.
TEST(FileSteps, ACommitThatFailsIsReportedAsAFailingCloseWouldBe) {
    // The report's line, the message before " in module".
    auto message = [](const std::string& output) {
        size_t end = output.find(" in module FILTMEND");
        if (end == std::string::npos) return std::string();
        return output.substr(output.rfind('\n', end) + 1, end - output.rfind('\n', end) - 1);
    };
    for (const char* error : {"EIO", "ENOSPC"}) {
        SCOPED_TRACE(error);
        // The file's close fails: the report comes after the success line.
        Folder closing;
        native::Finished closed =
            closing.run({STRACE_PROGRAM, "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P",
                         (closing.c / "QBASIC.EXE").string(), "-e", "trace=close", "-e", std::string("inject=close:error=") + error});
        if (closed.errors.find("PTRACE") != std::string::npos) GTEST_SKIP() << closed.errors;
        ASSERT_NE(message(closed.output), "") << closed.output;

        Folder f;
        native::Finished run =
            f.run({STRACE_PROGRAM, "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P", (f.c / "QBASIC.EXE").string(),
                   "-e", "trace=fsync,fdatasync", "-e", std::string("inject=fsync,fdatasync:error=") + error});
        EXPECT_EQ(message(run.output), message(closed.output)) << run.output;
        EXPECT_EQ(run.output.find("The patch was successful"), std::string::npos) << run.output;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, "filtmend: the run failed after QBASIC.EXE was changed\n");
    }
}

// The program built with the plain POSIX calls only, as on a system without
// Linux's (forced here): it patches as the other does, and its calls are
// the plain ones: the process's fcntl lock without flock, fsync, a pipe
// whose flags are set by fcntl (the C library may make pipe a pipe2 of no
// flags), and the folder opened for reading.
TEST(FileSteps, TheBuildWithThePlainPosixCallsPatchesWithThem) {
    Folder f;
    fs::path log = f.temp.path() / "trace";
    std::vector<std::string> argv = {STRACE_PROGRAM, "-qq", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                                     "-e", "trace=openat,fcntl,flock,fsync,fdatasync,pipe,pipe2", FILTMEND_POSIX_PROGRAM};
    int in = f.answer_y();
    native::Finished run = native::run_detached(argv, f.c, in);
    close(in);
    if (run.errors.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.errors;
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, dialogue + "The patch was successful, QBASIC.EXE was changed.\n");
    EXPECT_EQ(f.target(), native::target_bytes(patched));
    std::vector<std::string> lines = trace_lines(log);
    auto seen = [&](const std::string& start, const std::string& part = "") {
        for (const std::string& l : lines)
            if (l.starts_with(start) && l.find(part) != std::string::npos) return true;
        return false;
    };
    std::string all = native::read_file(log).value_or("");
    EXPECT_TRUE(seen("fcntl(", "F_SETLK, {l_type=F_WRLCK")) << all;
    EXPECT_FALSE(seen("fcntl(", "F_OFD_SETLK")) << all;
    EXPECT_FALSE(seen("flock(")) << all;
    EXPECT_TRUE(seen("fsync(")) << all;
    EXPECT_FALSE(seen("fdatasync(")) << all;
    EXPECT_FALSE(seen("pipe2(", "O_CLOEXEC")) << all;
    EXPECT_TRUE(seen("fcntl(", "F_SETFD, FD_CLOEXEC")) << all;
    EXPECT_TRUE(seen("openat(AT_FDCWD, \".\", O_RDONLY")) << all;
    EXPECT_FALSE(seen("openat(AT_FDCWD, \".\"", "O_PATH")) << all;
}
