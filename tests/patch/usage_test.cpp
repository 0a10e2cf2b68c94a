// FILTMEND /? on the modelled PC: with blanks around it too, the usage
// text and nothing else, and any other command tail ignored. The text
// itself is the usage scenarios' (tests/scenarios/usage*.scn).
#include <gtest/gtest.h>

#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

using virt::Machine;

namespace {

// A machine with QBASIC.EXE, a cursor on row 5, something on the screen
// and, in the tests that run the dialogue, the keys of a declined answer.
void set_up(Machine& m, const std::string& tail) {
    m.set_command_tail(tail);
    m.disk.add_file("QBASIC.EXE", test::target_file());
    m.set_cursor(4, 0);
    m.memory[0xB8000] = 'X';
    m.memory[0xB8001] = 0x1E;
}

int run(Machine& m) { return m.run([] { program_entry(); }); }

// The usage text as the usage scenarios have it, redirected and on the screen.
std::string usage_output() { return test::load_scenario(SCENARIO_DIR "/usage-redirected.scn").output.value(); }
std::vector<std::string> usage_rows() { return test::load_scenario(SCENARIO_DIR "/usage.scn").screen.value(); }

}  // namespace

TEST(Usage, SlashQuestionMarkWritesTheTextAndTouchesNothingElse) {
    const std::string usage = usage_output();
    for (const char* tail : {"/?", " /?", "/?   ", "\t /?\t ", " /? "}) {
        SCOPED_TRACE(std::string("tail \"") + tail + "\"");
        Machine m;
        set_up(m, tail);
        m.redirect_stdout();
        EXPECT_EQ(run(m), 0);
        EXPECT_EQ(m.stdout_bytes, usage);
        // Only the version, the writes to handle 1 and the end: no vector,
        // no break flag, no file, no video, no key.
        for (const virt::Call& c : m.calls) {
            EXPECT_EQ(c.vector, 0x21);
            EXPECT_TRUE(c.ah == 0x30 || c.ah == 0x40 || c.ah == 0x4C) << std::hex << int(c.ah);
        }
        EXPECT_EQ(m.calls.front().ah, 0x30);
        EXPECT_EQ(m.calls.back().ah, 0x4C);
        EXPECT_TRUE(m.disk.paths_opened.empty());
        EXPECT_EQ(m.disk.bytes("QBASIC.EXE"), test::target_file());
        EXPECT_EQ(m.cell_stores, 0);
        EXPECT_EQ(m.mode_sets, 0);
        EXPECT_EQ(m.break_flag, 1);
        for (uint8_t v : {0x00, 0x04, 0x23, 0x24}) {
            EXPECT_EQ(m.vector(v).segment, m.dos_vector(v).segment);
            EXPECT_EQ(m.vector(v).offset, m.dos_vector(v).offset);
        }
    }
}

TEST(Usage, OnTheConsoleTheTextFollowsWhatWasOnTheScreen) {
    Machine m;
    set_up(m, "/?");
    EXPECT_EQ(run(m), 0);
    EXPECT_EQ(m.row_text(1), "X");  // not cleared
    EXPECT_EQ(m.cell(1, 1), 0x1E00 | 'X');
    const std::vector<std::string> usage = usage_rows();
    for (size_t i = 0; i < usage.size(); ++i) EXPECT_EQ(m.row_text(5 + int(i)), usage[i]) << "row " << 5 + i;
    EXPECT_EQ(m.cursor_row(), 4 + int(usage.size()));
    EXPECT_EQ(m.cursor_col(), 0);
    EXPECT_EQ(m.video_mode(), 3);
}

TEST(Usage, AnyOtherTailIsIgnored) {
    // Each runs exactly as with no tail at all: the same calls, the same
    // screen, the file declined and left alone.
    Machine plain;
    set_up(plain, "");
    plain.type_later_text("n\r");
    ASSERT_EQ(run(plain), 0);
    ASSERT_EQ(plain.row_text(3), "Do you wish to continue? n");

    for (const char* tail : {"/", "?", "/??", "/ ?", "/?x", "x /?", "-?", "/h", "/?/?", "\"/?\"", "/?\r",
                             // Characters on either side of "?" and of "/".
                             "/1", "/.", "/!", "/>", "/@", "/\x7F", "/\xBF", ".?", "0?", "\\?", "/?!", "/?.", "/?\x01"}) {
        SCOPED_TRACE(std::string("tail \"") + tail + "\"");
        Machine m;
        set_up(m, tail);
        m.type_later_text("n\r");
        EXPECT_EQ(run(m), 0);
        EXPECT_EQ(m.calls, plain.calls);
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(m.row_text(row), plain.row_text(row)) << "row " << row;
        EXPECT_EQ(m.disk.bytes("QBASIC.EXE"), test::target_file());
    }
}

TEST(Usage, TheLengthByteBoundsTheTail) {
    // DOS counts the bytes before CR; anything after them is stale.
    Machine m;
    set_up(m, "/?");
    m.memory[0x10000 + 0x80] = 1;  // "/" only
    m.type_later_text("n\r");
    EXPECT_EQ(run(m), 0);
    EXPECT_EQ(m.row_text(3), "Do you wish to continue? n");
}

TEST(Usage, UnderDos1TheProgramEndsSilentlyAsEver) {
    Machine m;
    set_up(m, "/?");
    m.dos_major = 1;
    m.dos_minor = 0;
    m.redirect_stdout();
    EXPECT_EQ(run(m), 0);
    EXPECT_TRUE(m.terminated_by_int20);
    EXPECT_EQ(m.stdout_bytes, "");
    EXPECT_EQ(m.count_calls(0x21, 0x40), 0u);
}
