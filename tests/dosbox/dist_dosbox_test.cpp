// The release archive under DOSBox: unzipped onto drive C: as a user would,
// with no FILTMEND.COM but BIN's, it plays scenarios of the suite (the
// usage text, a patch, a decline, a report) run as BIN\FILTMEND from the
// root, where QBASIC.EXE is; the archive's own files are left as unzipped.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dosbox/dosbox_stage.h"
#include "tests/support/dist_archive.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace fs = std::filesystem;

namespace {

const char* const played[] = {"usage", "usage-redirected", "answer-upper-y", "answer-upper-n", "missing-file"};

class DistScenario : public testing::TestWithParam<const char*> {};

TEST_P(DistScenario, PlaysWithTheArchivesProgram) {
    const test::Scenario s = test::load_scenario(SCENARIO_DIR "/" + std::string(GetParam()) + ".scn");
    ASSERT_TRUE(s.runs_on("dos") && dosbox::cannot_stage(s).empty()) << s.name << " is not staged on DOSBox";

    dosbox::Run run;
    fs::remove(run.folder() / "FILTMEND.COM");
    const test::DistTree tree = test::unzipped_dist_archive(dosbox::dos_build_dir());
    for (const std::string& folder : tree.folders) run.add_folder(folder);
    for (const auto& [name, bytes] : tree.files) run.add_file(name, bytes);
    dosbox::stage(run, s, "BIN\\FILTMEND");
    const dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "DOSBox did not finish in time\n" << r.log;
    ASSERT_TRUE(r.screen && r.screen_before && r.state && r.state_before) << "a dump is missing\n" << r.log;
    const test::Outcome o = dosbox::outcome_of(run, r);
    test::check_outcome(s, o);
    EXPECT_TRUE(*o.vectors_back) << "the interrupt vectors are not given back";
    EXPECT_TRUE(*o.cursor_shape_back) << "the cursor shape is not given back";

    for (const auto& [name, bytes] : tree.files) EXPECT_EQ(run.file(name), bytes) << name << " of the archive changed";
}

std::string test_name(const testing::TestParamInfo<const char*>& info) { return test::scenario_test_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Archive, DistScenario, testing::ValuesIn(played), test_name);

}  // namespace
