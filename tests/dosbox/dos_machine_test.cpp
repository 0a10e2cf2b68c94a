// What only the DOS machine does: the critical-error stub under each DOS
// version, nested critical errors, the processor traps, the displays of
// other adapters and sizes, the start on the last row and the cursor shape
// given back.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_run.h"
#include "tests/support/fatal_report.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace {

const std::string prompt_row = "Do you wish to continue? Y";

using test::patched_file;
using test::target_file;

const std::vector<uint16_t> yes_enter = {0x1559, 0x1C0D};
const std::vector<uint16_t> no_enter = {0x314E, 0x1C0D};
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
    EXPECT_TRUE(test::matches_with_segment(test::fatal_report_line(c.report, 0x00CE, "SSSS"),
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
    EXPECT_TRUE(test::matches_with_segment(test::fatal_report_line("Permission denied", 0x00CE, "SSSS"), r.screen->row(5)))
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
    EXPECT_TRUE(test::matches_with_segment(test::fatal_report_line(GetParam().report, 0x00CE, "SSSS"),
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
    const char* machine;
    const char* setmode;  // none: as DOSBox starts
    uint8_t mode_after, columns_after, rows_after;
    std::vector<std::string> rows;  // from row 1, the rest blank
    int cursor_row;
};

// The patch on other displays: the console takes the width and the row
// count it finds (a graphics mode is put into the text mode of its width
// for the run and given back at the end). An EGA tells its row count
// through 1130h as a VGA does; a monochrome adapter starts in mode 7 with
// its text at B000h, while a VGA put into mode 7 still answers as a VGA.
const DisplayCase display_cases[] = {
    {"columns_40", "svga_s3", "SETMODE 1", 0x01, 40, 25,
     {"The patch was successful, QBASIC.EXE was", " changed."}, 3},
    {"rows_50", "svga_s3", "SETMODE 3 50", 0x03, 80, 50, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"mode_7_on_vga", "svga_s3", "SETMODE 7", 0x07, 80, 25, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"ega", "ega", nullptr, 0x03, 80, 25, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"ega_rows_43", "ega", "SETMODE 3 43", 0x03, 80, 43, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"hercules", "hercules", nullptr, 0x07, 80, 25, {"The patch was successful, QBASIC.EXE was changed."}, 2},
    {"graphics", "svga_s3", "SETMODE 4", 0x04, 40, 25, {}, 0},
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.machine << " " << (c.setmode ? c.setmode : ""); }

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, ShowsThePatchAndIsGivenBack) {
    const DisplayCase& c = GetParam();
    dosbox::Run run;
    run.add_file("QBASIC.EXE", target_file());
    run.machine(c.machine);
    if (c.setmode) run.screen_command(c.setmode);
    run.keys(yes_enter);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before);
    EXPECT_EQ(r.screen_before->mode, c.mode_after);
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
    EXPECT_TRUE(run.file("QBASIC.EXE") == patched_file());
}

INSTANTIATE_TEST_SUITE_P(Dos, Display, testing::ValuesIn(display_cases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// A start mode of another width (132-column text with 25 or 43 rows,
// 800 x 600 graphics with 100 columns) runs in the 80-column text mode and
// is given back. The answer's echo of 60 characters wraps at column 80 only
// when the console has taken the width of the mode it set, so the cursor
// given back at the end stands on row 5, not 4.
const char* const wide_modes[] = {"SETMODE 55", "SETMODE 54", "SETMODE 6A"};

class WideMode : public testing::TestWithParam<const char*> {};

TEST_P(WideMode, RunsInEightyColumns) {
    dosbox::Run run;
    run.add_file("QBASIC.EXE", target_file());
    run.screen_command(GetParam());
    run.standard_input("N" + std::string(59, ' ') + "\r\n");
    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen->mode, r.screen_before->mode);
    EXPECT_EQ(r.screen->columns, r.screen_before->columns);
    EXPECT_EQ(r.screen->cursor_row, 5);
    EXPECT_EQ(r.screen->cursor_col, 1);
    EXPECT_TRUE(run.file("QBASIC.EXE") == target_file());
}

INSTANTIATE_TEST_SUITE_P(Dos, WideMode, testing::ValuesIn(wide_modes),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param + 8);
                         });

// DOS's prompt at the bottom of a full screen: 24 rows of output above it
// and the cursor on row 25 after "C:\>".
void fill_screen_to_last_row(dosbox::Run& run) {
    for (int n = 1; n <= 24; ++n) run.screen_command("ECHO LINE " + std::string(n < 10 ? "0" : "") + std::to_string(n));
    const std::string prompt = "C:\\>";
    run.add_file("PROMPT.TXT", std::vector<uint8_t>(prompt.begin(), prompt.end()));
    run.screen_command("TYPE PROMPT.TXT");
}

struct LastRowCase {
    const char* name;
    const char* dos;  // for VER SET
    std::vector<uint16_t> keys;
    int exit_code;
    std::vector<std::string> rows;  // from row 1, the rest blank
    int cursor_row;
    bool patched;
};

// The program's window scrolls once before its first clear, which then
// leaves every row blank, row 25 too. Refused under DOS 2.05, the program
// only writes through DOS, whose line breaks scroll the whole screen.
const LastRowCase last_row_cases[] = {
    {"patch", "6 22", yes_enter, 0, {"The patch was successful, QBASIC.EXE was changed."}, 2, true},
    {"decline", "6 22", no_enter, 0,
     {"You should have saved QBASIC.EXE, possibly as QBASIC.SAV.",
      "If you have, press Y and enter to continue, any other key to abort.", "Do you wish to continue? N"},
     4, false},
    {"refused_by_dos_2_05", "2 5", {}, 1,
     {"LINE 03", "LINE 04", "LINE 05", "LINE 06", "LINE 07", "LINE 08", "LINE 09", "LINE 10",
      "LINE 11", "LINE 12", "LINE 13", "LINE 14", "LINE 15", "LINE 16", "LINE 17", "LINE 18",
      "LINE 19", "LINE 20", "LINE 21", "LINE 22", "LINE 23", "LINE 24", "C:\\>",
      "Requires DOS 2.10 or later"},
     25, false},
};

void PrintTo(const LastRowCase& c, std::ostream* out) { *out << c.name; }

class LastRowAtStart : public testing::TestWithParam<LastRowCase> {};

TEST_P(LastRowAtStart, ScrollsOnceThenClears) {
    const LastRowCase& c = GetParam();
    dosbox::Run run;
    run.add_file("QBASIC.EXE", target_file());
    fill_screen_to_last_row(run);
    run.command(std::string("VER SET ") + c.dos);
    run.keys(c.keys);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before);
    ASSERT_EQ(r.screen_before->cursor_row, 25) << "the staging did not reach the last row";
    ASSERT_EQ(r.screen_before->row(24), "LINE 24");
    EXPECT_EQ(r.exit_code, c.exit_code);
    for (int row = 1; row <= r.screen->rows; ++row)
        EXPECT_EQ(r.screen->row(row), row <= int(c.rows.size()) ? c.rows[size_t(row - 1)] : "") << "row " << row;
    EXPECT_EQ(r.screen->cursor_row, c.cursor_row);
    EXPECT_EQ(r.screen->cursor_col, 1);
    EXPECT_TRUE(run.file("QBASIC.EXE") == (c.patched ? patched_file() : target_file()));
}

INSTANTIATE_TEST_SUITE_P(Dos, LastRowAtStart, testing::ValuesIn(last_row_cases),
                         [](const testing::TestParamInfo<LastRowCase>& info) { return std::string(info.param.name); });

struct ShapeCase {
    const char* name;
    const char* machine;
    std::vector<std::string> staging;  // display commands before the program
    const char* fault;                 // a command between, or none
    uint16_t shape_set;                // by CURSOR in the staging; 0: DOSBox's own
    uint16_t shape_after;              // 0: the shape found at start
};

// The end gives back the cursor shape found at start, after a patch, a
// failure with its key wait and a mode switched for the run; a hidden or
// split shape comes back as the normal one of the adapter.
const ShapeCase shape_cases[] = {
    {"vga_as_found", "svga_s3", {}, nullptr, 0, 0},
    {"vga_own_shape", "svga_s3", {"CURSOR 2 E"}, nullptr, 0x020E, 0},
    {"vga_own_shape_after_failure", "svga_s3", {"CURSOR 0 D"}, "CRITERR 40 2", 0x000D, 0},
    {"vga_hidden", "svga_s3", {"CURSOR 20 0"}, nullptr, 0x2000, 0x0707},
    {"vga_split", "svga_s3", {"CURSOR 7 1"}, nullptr, 0x0701, 0x0707},
    {"graphics_own_shape", "svga_s3", {"SETMODE 4", "CURSOR 1 5"}, nullptr, 0x0105, 0},
    {"rows_50_own_shape", "svga_s3", {"SETMODE 3 50", "CURSOR 3 6"}, nullptr, 0x0306, 0},
    {"hercules_as_found", "hercules", {}, nullptr, 0, 0},
    {"hercules_own_shape_after_failure", "hercules", {"CURSOR 1 C"}, "CRITERR 40 0", 0x010C, 0},
    {"hercules_hidden", "hercules", {"CURSOR 20 0"}, nullptr, 0x2000, 0x0C0C},
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class CursorShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShape, IsGivenBack) {
    const ShapeCase& c = GetParam();
    dosbox::Run run;
    run.add_file("QBASIC.EXE", target_file());
    run.machine(c.machine);
    for (const std::string& line : c.staging) run.screen_command(line);
    if (c.fault) run.command(c.fault);
    run.keys(yes_enter);
    if (c.fault) run.keys_later(space);

    dosbox::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << r.log;
    ASSERT_TRUE(r.screen && r.screen_before);
    const uint16_t found = uint16_t(r.screen_before->cursor_start << 8 | r.screen_before->cursor_end);
    if (c.shape_set) {
        ASSERT_EQ(found, c.shape_set) << "the staging did not set the shape";
    }
    const uint16_t after = uint16_t(r.screen->cursor_start << 8 | r.screen->cursor_end);
    EXPECT_EQ(after, c.shape_after ? c.shape_after : found) << std::hex << "found " << found << ", after " << after;
    EXPECT_EQ(r.screen->mode, r.screen_before->mode);
    EXPECT_EQ(r.exit_code, c.fault ? 1 : 0);
    if (c.fault) {
        EXPECT_EQ(r.screen->row(7), "Hit any key to return to system");
    }
    EXPECT_TRUE(run.file("QBASIC.EXE") == (c.fault ? target_file() : patched_file()));
}

INSTANTIATE_TEST_SUITE_P(Dos, CursorShape, testing::ValuesIn(shape_cases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
