// The native program with standard input and output redirected and no
// terminal at all, as in `printf 'Y\n' | filtmend > out`.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/host/native.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

const std::string warnings =
    "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.\n"
    "If you have, press Y and enter to continue, any other key to abort.\n";

// A fresh setting for one run. The program's folder is a subfolder, so the stdin and stdout files
// beside it never lie where the program works.
struct Redirected {
    native::TempFolder temp;
    fs::path folder = temp.path() / "c";

    explicit Redirected(bool with_target = true) {
        fs::create_directory(folder);
        if (with_target) native::write_file(folder / "QBASIC.EXE", native::target_bytes());
    }
    // Standard input from a file holding these bytes.
    native::Finished run(const std::string& input, off_t* input_left_at = nullptr) {
        native::write_file(temp.path() / "stdin", input);
        int fd = open((temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
        native::Finished f = native::run_detached({FILTMEND_PROGRAM}, folder, fd);
        // The child's standard input shares its file offset with this handle, so the position
        // after the run shows how far the program has read. It must be asked before the close.
        if (input_left_at) *input_left_at = lseek(fd, 0, SEEK_CUR);
        close(fd);
        return f;
    }
    std::optional<std::string> target() { return native::read_file(folder / "QBASIC.EXE"); }
};

}  // namespace

TEST(Redirected, AnswersFromStandardInputWithTheHostsLineEnds) {
    // The answer is echoed to the output although it comes from a file, and CR LF gives the same
    // echo as LF. "Y,N" is refused and the question asked again, so that case needs a second line.
    struct Case {
        std::string input;
        std::string output;
        int exit_code;
        bool patched;
    } cases[] = {
        {"Y\n", warnings + "Do you wish to continue? Y\nThe patch was successful, QBASIC.EXE was changed.\n", 0, true},
        {"Y\r\n", warnings + "Do you wish to continue? Y\nThe patch was successful, QBASIC.EXE was changed.\n", 0, true},
        {"y\n", warnings + "Do you wish to continue? y\nThe patch was successful, QBASIC.EXE was changed.\n", 0, true},
        {"N\n", warnings + "Do you wish to continue? N\n", 0, false},
        {"\n", warnings + "Do you wish to continue? \n", 0, false},
        {"Y,N\nY\n", warnings + "Do you wish to continue? Y,N\n\nRedo from start\nDo you wish to continue? Y\n"
                     "The patch was successful, QBASIC.EXE was changed.\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Redirected r;
        native::Finished f = r.run(c.input);
        EXPECT_EQ(f.output, c.output);
        EXPECT_EQ(f.exit_code, c.exit_code);
        EXPECT_EQ(r.target(), native::target_bytes(c.patched ? test::replacement : test::pattern));
    }
}

TEST(Redirected, InputThatEndsBeforeTheLineIsReportedWithoutAKeyWait) {
    // A "Y" without a line end is no answer yet: it isn't echoed, the run ends with exit code 1
    // and the target stays as it was.
    for (std::string input : {"Y", ""}) {
        SCOPED_TRACE(input);
        Redirected r;
        native::Finished f = r.run(input);
        EXPECT_TRUE(test::matches_with_segment(
            warnings + "Do you wish to continue? \nInput past end of file in module FILTMEND at address SSSS:0042\n",
            f.output))
            << f.output;
        EXPECT_EQ(f.exit_code, 1);
        EXPECT_EQ(r.target(), native::target_bytes());
    }
}

TEST(Redirected, AMissingFileIsReportedAndNotCreated) {
    Redirected r(false);
    native::Finished f = r.run("Y\n");
    EXPECT_TRUE(test::matches_with_segment(
        warnings + "Do you wish to continue? Y\n\nFile not found in module FILTMEND at address SSSS:0061\n", f.output))
        << f.output;
    EXPECT_EQ(f.exit_code, 1);
    // Both spellings are checked, because a case-sensitive file system would treat them as two
    // files.
    EXPECT_FALSE(fs::exists(r.folder / "QBASIC.EXE"));
    EXPECT_FALSE(fs::exists(r.folder / "qbasic.exe"));
}

TEST(Redirected, NothingAfterTheAnswerIsTakenFromStandardInput) {
    Redirected r;
    off_t left_at = -1;
    r.run("Y\nthe rest\n", &left_at);
    // Reading ahead to the end of the file would have left the offset at 11 instead.
    EXPECT_EQ(left_at, 2);  // Y and the LF that ended it
    EXPECT_EQ(r.target(), native::target_bytes(test::replacement));
}

TEST(Redirected, TheNullDeviceCountsAsAnotherDevice) {
    Redirected r;
    native::write_file(r.temp.path() / "stdin", "Y\n");
    int fd = open((r.temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    native::Finished to_null = native::run_detached({FILTMEND_PROGRAM}, r.folder, fd, fs::path("/dev/null"));
    close(fd);
    EXPECT_EQ(to_null.exit_code, 0);
    EXPECT_EQ(r.target(), native::target_bytes(test::replacement));

    // Reading the null device gives nothing: the end of input at once.
    Redirected again;
    // With -1 as standard input, spawn opens /dev/null for the child.
    native::Finished from_null = native::run_detached({FILTMEND_PROGRAM}, again.folder, -1);
    EXPECT_EQ(from_null.exit_code, 1);
    EXPECT_NE(from_null.output.find("Input past end of file"), std::string::npos) << from_null.output;
}

// SIGINT with no terminal at all, while the answer is awaited from a pipe
// that has sent "ab": the Break. What was typed goes to the screen only,
// and there is none.
TEST(Redirected, SIGINTWhileTheAnswerIsReadIsTheBreak) {
    Redirected r;
    int answer[2];
    ASSERT_EQ(pipe2(answer, O_CLOEXEC), 0);
    ASSERT_EQ(write(answer[1], "ab", 2), 2);
    fs::path out = r.temp.path() / "stdout";
    std::thread interrupt([&] {
        // Once the question is out and the pipe read empty, the program waits
        // for the rest of the answer: SIGINT to this process's one child.
        // A minute at the most: a busy machine may be slow to get there.
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int unread = -1;
            std::string shown = native::read_file(out).value_or("");
            std::ifstream children("/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(getpid()) + "/children");
            pid_t child = 0;
            children >> child;
            if (child > 0 && shown.ends_with("Do you wish to continue? ") && ioctl(answer[0], FIONREAD, &unread) == 0 &&
                unread == 0) {
                kill(child, SIGINT);
                return;
            }
        }
    });
    native::Finished f = native::run_detached({FILTMEND_PROGRAM}, r.folder, answer[0], out);
    interrupt.join();
    close(answer[0]);
    close(answer[1]);
    EXPECT_EQ(f.exit_code, 1);
    EXPECT_EQ(native::read_file(out), warnings + "Do you wish to continue? *Break*");
    EXPECT_EQ(r.target(), native::target_bytes());
}
