// The scenario suite played on the real program under DOSBox. A scenario
// that DOSBox cannot stage (sharing, faults without an injector) is
// marked in the suite for other runners and not played here.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_stage.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace {

class DosScenario : public testing::TestWithParam<std::string> {};

TEST_P(DosScenario, PlaysAsTheSuiteSays) {
    const test::Scenario s = test::load_scenario(GetParam());

    dosbox::Run run;
    dosbox::stage(run, s);
    const dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "DOSBox did not finish in time\n" << r.log;
    ASSERT_TRUE(r.screen && r.screen_before) << "no screen dump\n" << r.log;
    const test::Outcome o = dosbox::outcome_of(run, r);
    test::check_outcome(s, o);

    // Whatever the way out, DOS gets the cursor shape back that it had.
    EXPECT_TRUE(*o.cursor_shape_back) << "the cursor shape is not given back";
}

std::string test_name(const testing::TestParamInfo<std::string>& info) { return test::scenario_test_name(info.param); }

std::string cannot_stage(const test::Scenario& s) {
    if (!s.runs_on("dos")) return s.name + " is not staged on DOSBox";
    return dosbox::cannot_stage(s);
}

INSTANTIATE_TEST_SUITE_P(Suite, DosScenario, testing::ValuesIn(test::stageable_scenario_paths(SCENARIO_DIR, cannot_stage)),
                         test_name);

}  // namespace
