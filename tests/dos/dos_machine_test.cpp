// What only the DOS machine does: the critical-error stub under each DOS
// version, nested critical errors, the processor traps, and displays that
// are not 80 by 25.
#include <gtest/gtest.h>

#include "tests/dos/dosbox_run.h"
#include "tests/support/scenario.h"

namespace {

const std::string prompt_row = "Do you wish to continue? Y";

// QBASIC.EXE of the right size with "*.TXT" where the patch expects it.
std::vector<uint8_t> target_file() {
    std::vector<uint8_t> b(194309);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i % 251);
    const char pattern[] = "*.TXT";
    for (size_t i = 0; i < 5; ++i) b[187504 + i] = uint8_t(pattern[i]);
    return b;
}

const std::vector<uint16_t> yes_enter = {0x1559, 0x1C0D};
const std::vector<uint16_t> space = {0x3920};

struct CriticalCase {
    const char* dos;  // "MAJOR MINOR" for VER SET
    const char* criterr;
    const char* report;
};

// Under DOS 2 the stub abandons the call and steadies DOS itself; from DOS
// 3 on the run time also asks for the extended error, which CRITERR gives
// as its third number: 20h, a sharing violation, turns a general failure
// (0Ch) into "Permission denied" only there.
const CriticalCase critical_cases[] = {
    {"2 11", "CRITERR 40 2", "Disk not ready"},
    {"2 11", "CRITERR 40 0", "Permission denied"},
    {"2 11", "CRITERR 40 C 20", "Device I/O error"},
    {"3 30", "CRITERR 40 0", "Permission denied"},
    {"3 30", "CRITERR 40 C 20", "Permission denied"},
    {"6 22", "CRITERR 40 7", "Disk-media error"},
    {"6 22", "CRITERR 40 A", "Device fault"},
    {"6 22", "CRITERR 40 C", "Device I/O error"},
};

void PrintTo(const CriticalCase& c, std::ostream* out) { *out << "DOS " << c.dos << ", " << c.criterr; }

class CriticalError : public testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalError, AbandonsTheWriteAndReportsIt) {
    const CriticalCase& c = GetParam();
    dosbox::Run run;
    const std::vector<uint8_t> original = target_file();
    run.add_file("QBASIC.EXE", original);
    run.command(c.criterr);
    run.command(std::string("VER SET ") + c.dos);
    run.keys(yes_enter);
    run.keys_later(space);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.screen->row(3), prompt_row);
    EXPECT_TRUE(test::matches_with_segment(std::string(c.report) + " in module FILTMEND at address SSSS:00CE",
                                           r.screen->row(5)))
        << r.screen->row(5);
    EXPECT_EQ(r.screen->row(7), "Hit any key to return to system");
    EXPECT_EQ(r.screen->cursor_row, 8);
    EXPECT_TRUE(run.file("QBASIC.EXE") == original);
}

INSTANTIATE_TEST_SUITE_P(Dos, CriticalError, testing::ValuesIn(critical_cases),
                         [](const testing::TestParamInfo<CriticalCase>& info) {
                             std::string name = std::string("dos") + info.param.dos + "_" + (info.param.criterr + 8);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The disk reset after a write-protect error meets a critical error of its
// own: DOS gets "ignore" for it and the first one is still reported.
TEST(CriticalErrorNested, DuringTheDiskResetIsIgnored) {
    dosbox::Run run;
    const std::vector<uint8_t> original = target_file();
    run.add_file("QBASIC.EXE", original);
    run.command("CRITERR D 2");   // seen second: the reset (0Dh)
    run.command("CRITERR 40 0");  // seen first: the write
    run.keys(yes_enter);
    run.keys_later(space);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(test::matches_with_segment("Permission denied in module FILTMEND at address SSSS:00CE", r.screen->row(5)))
        << r.screen->row(5);
    EXPECT_TRUE(run.file("QBASIC.EXE") == original);
}

struct TrapCase {
    const char* trapat;
    const char* report;
};

// A trap inside an operation the procedure called (its write) is that
// operation's failure: a divide error reports itself, an overflow is an
// illegal function call.
const TrapCase trap_cases[] = {
    {"TRAPAT 40 0", "Division by zero"},
    {"TRAPAT 40 4", "Illegal function call"},
};

void PrintTo(const TrapCase& c, std::ostream* out) { *out << c.trapat; }

class ProcessorTrap : public testing::TestWithParam<TrapCase> {};

TEST_P(ProcessorTrap, EndsTheRunWithItsReport) {
    dosbox::Run run;
    const std::vector<uint8_t> original = target_file();
    run.add_file("QBASIC.EXE", original);
    run.command(GetParam().trapat);
    run.keys(yes_enter);
    run.keys_later(space);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(test::matches_with_segment(std::string(GetParam().report) + " in module FILTMEND at address SSSS:00CE",
                                           r.screen->row(5)))
        << r.screen->row(5);
    EXPECT_EQ(r.screen->row(7), "Hit any key to return to system");
    EXPECT_TRUE(run.file("QBASIC.EXE") == original);
}

INSTANTIATE_TEST_SUITE_P(Dos, ProcessorTrap, testing::ValuesIn(trap_cases),
                         [](const testing::TestParamInfo<TrapCase>& info) {
                             return std::string(info.param.trapat[10] == '0' ? "divide_error" : "overflow");
                         });

struct DisplayCase {
    const char* name;
    const char* setmode;
    uint8_t mode_after, columns_after, rows_after;
    std::vector<std::string> rows;  // from row 1, the rest blank
    int cursor_row;
};

// The patch on displays other than 80 by 25: the console takes the width
// and the row count it finds (a graphics mode is put into the text mode
// of its width for the run and given back at the end).
const DisplayCase display_cases[] = {
    {"columns_40", "SETMODE 1", 0x01, 40, 25,
     {"The patch was successful, QBASIC.EXE was", " changed."}, 3},
    {"rows_50", "SETMODE 3 50", 0x03, 80, 50, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"monochrome", "SETMODE 7", 0x07, 80, 25, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"graphics", "SETMODE 4", 0x04, 40, 25, {}, 0},
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.setmode; }

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, ShowsThePatchAndIsGivenBack) {
    const DisplayCase& c = GetParam();
    dosbox::Run run;
    run.add_file("QBASIC.EXE", target_file());
    run.command(c.setmode);
    run.keys(yes_enter);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->mode, c.mode_after);
    EXPECT_EQ(r.screen->columns, c.columns_after);
    EXPECT_EQ(r.screen->rows, c.rows_after);
    if (c.cursor_row) {
        for (int row = 1; row <= r.screen->rows; ++row)
            EXPECT_EQ(r.screen->row(row), row <= int(c.rows.size()) ? c.rows[size_t(row - 1)] : "") << "row " << row;
        EXPECT_EQ(r.screen->cursor_row, c.cursor_row);
        EXPECT_EQ(r.screen->cursor_col, 1);
    }
    std::vector<uint8_t> patched = target_file();
    const uint8_t replacement[5] = {'*', '.', '*', 0, 0};
    for (size_t i = 0; i < 5; ++i) patched[187504 + i] = replacement[i];
    EXPECT_TRUE(run.file("QBASIC.EXE") == patched);
}

INSTANTIATE_TEST_SUITE_P(Dos, Display, testing::ValuesIn(display_cases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
