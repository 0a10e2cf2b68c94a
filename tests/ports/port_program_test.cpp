// The native program of each port (another compiler, 32-bit x86, another
// processor under qemu-user) with standard input and output redirected: a
// patch, a decline, a refusal, and a file too big for 32-bit offsets.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/host/native.h"

namespace {

namespace fs = std::filesystem;

const std::string asked =
    "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.\n"
    "If you have, press Y and enter to continue, any other key to abort.\n"
    "Do you wish to continue? ";
const std::string patched = "The patch was successful, QBASIC.EXE was changed.\n";
const std::string refused =
    "QBASIC.EXE did not contain the expected *. TXT in the right place.\n"
    "QBASIC.EXE must be from DOS 6.0 and should be 194,309 bytes long.\n"
    "The effort was aborted, no change was made.\n";

class Port : public testing::TestWithParam<const char*> {
protected:
    native::TempFolder temp;
    fs::path folder = temp.path() / "c";

    void SetUp() override { fs::create_directory(folder); }

    fs::path build() const { return fs::path(PORTS_DIR) / GetParam(); }

    // The port's filtmend in the folder, its standard input a file of these
    // bytes, its standard output collected.
    native::Finished run(const std::string& input) {
        native::write_file(temp.path() / "stdin", input);
        int fd = open((temp.path() / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
        native::Finished f =
            native::run_detached({(build() / "run-port").string(), (build() / "filtmend").string()}, folder, fd);
        close(fd);
        return f;
    }
    fs::path target() const { return folder / "QBASIC.EXE"; }
};

TEST_P(Port, AnswersPatchDeclineAndRefusal) {
    struct Case {
        const char* what;
        std::string in_file;
        std::string input;
        std::string output;
        int exit_code;
        std::string after;
    } cases[] = {
        {"Y patches", test::pattern, "Y\n", asked + "Y\n" + patched, 0, test::replacement},
        {"N declines", test::pattern, "N\n", asked + "N\n", 0, test::pattern},
        {"no pattern, refused", "*.BAS", "Y\n", asked + "Y\n" + refused, 1, "*.BAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        native::write_file(target(), native::target_bytes(c.in_file));
        native::Finished f = run(c.input);
        EXPECT_EQ(f.output, c.output);
        EXPECT_EQ(f.errors, "");
        EXPECT_EQ(f.exit_code, c.exit_code);
        EXPECT_EQ(native::read_file(target()), native::target_bytes(c.after));
    }
}

// Sparse: a file past 4 GiB, whose size a 32-bit offset cannot hold, is
// opened and patched like any other; its size stays.
TEST_P(Port, AFileOverFourGiBIsPatched) {
    constexpr off_t size = (off_t(1) << 32) + 4096;
    native::write_file(target(), native::target_bytes());
    ASSERT_EQ(truncate(target().c_str(), size), 0);
    native::Finished f = run("Y\n");
    EXPECT_EQ(f.output, asked + "Y\n" + patched);
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(fs::file_size(target()), uint64_t(size));
    int fd = open(target().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char bytes[5] = {};
    EXPECT_EQ(pread(fd, bytes, sizeof bytes, test::pattern_at), 5);
    close(fd);
    EXPECT_EQ(std::string(bytes, sizeof bytes), test::replacement);
}

INSTANTIATE_TEST_SUITE_P(Each, Port, testing::Values(FILTMEND_PORT_NAMES),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
