// The release archive under DOSBox: unzipped onto drive C: as a user would,
// BIN\FILTMEND patches and declines QBASIC.EXE of the current directory and
// BIN\FILTMEND /? shows its usage text.
#include <gtest/gtest.h>

#include "tests/dos/dosbox_run.h"
#include "tests/support/dist_archive.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace fs = std::filesystem;

namespace {

// The archive unzipped into the run's drive C:, with no FILTMEND.COM but
// the one in BIN; gives its version.
std::string unzip_into(dosbox::Run& run) {
    fs::remove(run.folder() / "FILTMEND.COM");
    return test::unzip_dist_archive(dosbox::dos_build_dir(), run.folder());
}

using test::target_file;

// The usage text as the usage scenarios have it, redirected and on the screen.
std::string usage_output() { return test::load_scenario(SCENARIO_DIR "/usage-redirected.scn").output.value(); }
std::vector<std::string> usage_rows() { return test::load_scenario(SCENARIO_DIR "/usage.scn").screen.value(); }

}  // namespace

TEST(DistArchive, UsageGoesToStandardOutputAndNothingElseChanges) {
    dosbox::Run run;
    unzip_into(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND /?");
    run.redirect_standard_output();
    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, usage_output());
    EXPECT_EQ(r.screen->mode, r.screen_before->mode);
    EXPECT_EQ(r.screen->cells, r.screen_before->cells);
    EXPECT_EQ(run.file("QBASIC.EXE"), target_file());
}

TEST(DistArchive, UsageOnTheConsoleFollowsWhatWasOnTheScreen) {
    dosbox::Run run;
    unzip_into(run);
    run.screen_command("ECHO Before the usage");
    run.program("BIN\\FILTMEND   /?  ");
    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->row(1), "Before the usage");
    const std::vector<std::string> usage = usage_rows();
    for (size_t i = 0; i < usage.size(); ++i) EXPECT_EQ(r.screen->row(int(i) + 2), usage[i]) << "row " << i + 2;
    EXPECT_EQ(r.screen->cursor_row, int(usage.size()) + 2);
    EXPECT_EQ(r.screen->cursor_col, 1);
}

TEST(DistArchive, PatchesQbasicInTheCurrentDirectory) {
    dosbox::Run run;
    unzip_into(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND");
    run.keys({0x1559, 0x1C0D});  // Y, Enter
    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->row(1), "The patch was successful, QBASIC.EXE was changed.");
    EXPECT_EQ(run.file("QBASIC.EXE"), test::patched_file());
}

TEST(DistArchive, ADeclinedAnswerLeavesQbasicAlone) {
    dosbox::Run run;
    unzip_into(run);
    run.add_file("QBASIC.EXE", target_file());
    run.program("BIN\\FILTMEND");
    run.keys({0x314E, 0x1C0D});  // N, Enter
    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->row(1), "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.");
    EXPECT_EQ(r.screen->row(3), "Do you wish to continue? N");
    EXPECT_EQ(run.file("QBASIC.EXE"), target_file());
}
