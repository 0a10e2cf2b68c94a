// The release archive on both kernels of the bench: its tree copied onto
// the data disk as a user unzips it, it plays scenarios of the suite (the
// usage text, a patch, a decline, a report) run as BIN\FILTMEND from the
// current folder, where QBASIC.EXE is; the archive's own files are left as
// unzipped.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "tests/freedos/qemu_run.h"
#include "tests/freedos/stage.h"
#include "tests/support/dist_archive.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace {

const char* const played[] = {"usage", "usage-redirected", "answer-upper-y", "answer-upper-n", "missing-file"};

class DistScenario : public testing::TestWithParam<std::tuple<freedos::Kernel, const char*>> {};

TEST_P(DistScenario, PlaysWithTheArchivesProgram) {
    const freedos::Kernel kernel = std::get<0>(GetParam());
    const test::Scenario s = test::load_scenario(SCENARIO_DIR "/" + std::string(std::get<1>(GetParam())) + ".scn");
    ASSERT_TRUE(freedos::cannot_stage(s, kernel).empty()) << s.name << " is not staged on " << freedos::kernel_name(kernel);

    const test::DistTree tree = test::unzipped_dist_archive(freedos::dos_build_dir());
    const std::unique_ptr<freedos::Run> staged = freedos::stage(s, kernel, "BIN\\FILTMEND");
    freedos::Run& run = *staged;
    for (const std::string& folder : tree.folders) run.add_folder(folder);
    for (const auto& [name, bytes] : tree.files) run.add_file(name, bytes);
    const freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "QEMU did not end through the debug-exit device\n" << r.log;
    ASSERT_TRUE(r.screen && r.screen_before && r.state && r.state_before) << "a dump is missing\n" << r.log;
    const test::Outcome o = freedos::outcome_of(run, r);
    test::check_outcome(s, o);
    EXPECT_TRUE(*o.vectors_back) << "the interrupt vectors are not given back";
    EXPECT_TRUE(*o.break_checking_back) << "the break checking is not given back";
    EXPECT_TRUE(*o.cursor_shape_back) << "the cursor shape is not given back";

    for (const auto& [name, bytes] : tree.files) EXPECT_EQ(run.file(name), bytes) << name << " of the archive changed";
}

std::string test_name(const testing::TestParamInfo<DistScenario::ParamType>& info) {
    return std::string(freedos::kernel_name(std::get<0>(info.param))) + "_" +
           test::scenario_test_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Archive, DistScenario,
                         testing::Combine(testing::ValuesIn(freedos::kernels), testing::ValuesIn(played)), test_name);

}  // namespace
