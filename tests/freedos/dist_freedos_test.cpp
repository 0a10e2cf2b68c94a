// The release archive on FreeDOS: its tree copied onto the data disk as a
// user unzips it, BIN\FILTMEND /? shows the usage text and changes nothing,
// and BIN\FILTMEND patches or declines QBASIC.EXE of the current directory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/freedos/qemu_run.h"
#include "tests/support/dist_archive.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The archive's tree on the run's data disk; gives its version.
std::string unzip_onto(freedos::Run& run) {
    char pattern[] = "/tmp/filtmend-dist-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    fs::path tree = pattern;
    std::string version = test::unzip_dist_archive(freedos::dos_build_dir(), tree);
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        std::string name = fs::relative(e.path(), tree).string();
        if (e.is_directory()) run.add_folder(name);
        else run.add_file(name, bytes_of(e.path()));
    }
    fs::remove_all(tree);
    return version;
}

using test::target_file;

// The usage text as the usage scenario has it.
std::string usage_output() { return test::load_scenario(SCENARIO_DIR "/usage-redirected.scn").output.value(); }

}  // namespace

TEST(DistArchive, UsageGoesToStandardOutputAndNothingElseChanges) {
    freedos::Run run;
    unzip_onto(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND /?");
    run.redirect_standard_output();
    freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before && r.state && r.state_before) << r.log;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, usage_output());
    EXPECT_EQ(r.screen->mode, r.screen_before->mode);
    EXPECT_EQ(r.screen->cells, r.screen_before->cells);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(r.state->vectors[v], r.state_before->vectors[v]) << "vector " << v;
    EXPECT_EQ(r.state->break_checking, r.state_before->break_checking);
    EXPECT_EQ(run.file("QBASIC.EXE"), target_file());
}

TEST(DistArchive, PatchesQbasicInTheCurrentDirectory) {
    freedos::Run run;
    unzip_onto(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND");
    run.keys({0x1559, 0x1C0D});  // Y, Enter
    freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen) << r.log;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->row(1), "The patch was successful, QBASIC.EXE was changed.");
    EXPECT_EQ(run.file("QBASIC.EXE"), test::patched_file());
}

TEST(DistArchive, ADeclinedAnswerLeavesQbasicAlone) {
    freedos::Run run;
    unzip_onto(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND");
    run.keys({0x314E, 0x1C0D});  // N, Enter
    freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen) << r.log;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->row(3), "Do you wish to continue? N");
    EXPECT_EQ(run.file("QBASIC.EXE"), target_file());
}
