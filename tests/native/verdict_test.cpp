// How a native run's end is told: the exit code and the line on standard
// error, from what the run left.
#include <gtest/gtest.h>

#include "platform/native/verdict.h"

namespace {

TEST(Verdict, TellsAFailedRunThatChangedTheFileAndAFailedOutput) {
    struct Case {
        int code;
        const char* failure;
        const char* output_error;
        const char* changed;
        native::Verdict want;
    };
    const Case cases[] = {
        // A patch, a refusal, a report: the program has told it all.
        {0, "", "", "QBASIC.EXE", {0, ""}},
        {1, "", "", "", {1, ""}},
        // A run that ends with 1 after its write: the user must know the file changed.
        {1, "", "", "QBASIC.EXE", {1, "the run failed after QBASIC.EXE was changed"}},
        {1, "the terminal went away", "", "QBASIC.EXE", {1, "the terminal went away"}},
        {1, "", "", "qb\x1b.exe", {1, "the run failed after qb^[.exe was changed"}},
        // Standard output failed: the run was stopped, whatever its code.
        {0, "", "No space left on device", "", {1, "standard output: No space left on device; the run was stopped"}},
        {0, "", "No space left on device", "QBASIC.EXE",
         {1, "standard output: No space left on device; the run was stopped after QBASIC.EXE was changed"}},
    };
    for (const Case& c : cases) {
        native::Verdict v = native::verdict(c.code, c.failure, c.output_error, c.changed);
        EXPECT_EQ(v.exit_code, c.want.exit_code) << c.failure << c.output_error << c.changed;
        EXPECT_EQ(v.failure, c.want.failure);
    }
}

}  // namespace
