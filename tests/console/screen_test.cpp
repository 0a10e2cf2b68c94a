// Screen output on the modelled PC: the display found at start, clearing,
// lines and wrapping, scrolling, the key line, redirection and the end.
#include <gtest/gtest.h>

#include "console/display.h"
#include "console/routing.h"
#include "console/screen.h"
#include "platform/bios_data.h"
#include "runtime/program.h"
#include "tests/support/letters.h"
#include "tests/support/run.h"

using test::letters;
using test::run_main;
using virt::Adapter;
using virt::Machine;

namespace {

// The count must not be negative: the conversion to size_t would turn it into a huge length.
std::string repeat(char c, int n) { return std::string(size_t(n), c); }
// The view points into s and copies nothing, so s must live as long as the view is used. A
// temporary lasts to the end of the full expression, which is enough for
// print_line(text(letters(85))). The length has to fit in 16 bits.
TextView text(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size())}; }

// Fills every cell so a test can see what was cleared.
void scribble(Machine& m) {
    // Covers 50 rows of 80, twice the usual screen. A cell is two bytes, the character and then
    // its attribute; 1Eh differs from the 07h of cleared cells, so a cell that was missed shows in
    // either byte.
    for (int i = 0; i < 80 * 50; ++i) {
        m.memory[0xB8000 + 2 * i] = 'x';
        m.memory[0xB8000 + 2 * i + 1] = 0x1E;
    }
}

}  // namespace

// A program that ends without any output must leave the display as it found it: no cell written,
// no scroll through INT 10h function 06h and no mode set.
TEST(Screen, NothingChangesUntilTheFirstScreenOperation) {
    Machine m;
    scribble(m);
    // Away from the top left corner, on a row that needs no scroll.
    m.set_cursor(10, 4);
    run_main(m, [] { end_program(0); });
    EXPECT_EQ(m.row_text(1), repeat('x', 80));
    EXPECT_EQ(m.cell_stores, 0);
    EXPECT_EQ(m.count_calls(0x10, 0x06), 0u);
    EXPECT_EQ(m.mode_sets, 0);
}

TEST(Screen, ClearScreenBlanksAllCellsAndHomesTheCursor) {
    Machine m;
    scribble(m);
    uint8_t row = 0, col = 0;
    run_main(m, [&] {
        clear_screen();
        // Read while the program runs, because the end may place the cursor anew.
        row = cursor_row();
        col = cursor_col();
        end_program(0);
    });
    // The whole cell is compared: 0720h is a blank (20h) with attribute 07h, so the colours left
    // by scribble must be gone as well.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(m.cell(r, c), 0x0720) << r << "," << c;
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

// The last row is kept for the key line, so a program started there first scrolls the rows above
// it to make room. The line break after text on row 24 scrolls too, which is why "first" ends on
// row 23 above a blank row 24.
TEST(Screen, StartOnTheLastRowScrollsOnceAtTheFirstOperation) {
    Machine m;
    scribble(m);
    // Row 25 gets its own letter, so a scroll that took it along would show k on row 24.
    for (int c = 0; c < 80; ++c) m.memory[0xB8000 + 2 * (24 * 80 + c)] = 'k';
    m.set_cursor(24, 0);
    run_main(m, [] {
        print_line(literal("first"));
        end_program(0);
    });
    EXPECT_EQ(m.row_text(22), repeat('x', 80));
    EXPECT_EQ(m.row_text(23), "first");
    EXPECT_EQ(m.row_text(24), "");
    EXPECT_EQ(m.row_text(25), repeat('k', 80));  // the key line is never scrolled
}

// When clearing is the first operation, the cursor must end at the top and not on the row that a
// scroll for a start on row 25 would leave.
TEST(Screen, StartOnTheLastRowThenClearLeavesTheCursorOnRow1) {
    Machine m;
    m.set_cursor(24, 0);
    run_main(m, [] {
        clear_screen();
        print_line(literal("top"));
        end_program(0);
    });
    EXPECT_EQ(m.row_text(1), "top");
    // The machine counts rows from 0, so 1 is the second row, below "top".
    EXPECT_EQ(m.cursor_row(), 1);
    EXPECT_EQ(m.cursor_col(), 0);
}

// A line that does not fit in the rest of its row starts on a new one, and a line longer than a
// row is broken at the screen width. A line that fills the row exactly takes one line break, not
// two.
TEST(Screen, PrintLineWrapsAndBreaksRowsAsAUserExpects) {
    struct Case {
        int columns;
        int start_col;  // from 1
        std::string line;
        std::vector<std::string> rows;  // rows 1..n afterwards
        int next_row;                   // where the next line goes
    };
    // 57 letters in 40 columns take 40 and 17, so the next line goes to row 3. From column 75 six
    // places are left, 75 to 80: six letters fill them and the next row is 2, while ten letters
    // move whole to row 2 and the next row is 3.
    const Case cases[] = {
        {80, 1, "", {"", ""}, 2},
        {80, 1, letters(80), {letters(80), ""}, 2},
        {40, 1, letters(57), {letters(57).substr(0, 40), letters(57).substr(40), ""}, 3},
        {80, 75, letters(10), {"abcd", letters(10), ""}, 3},  // no room left: a new row first
        {80, 75, letters(6), {"abcd" + repeat(' ', 70) + letters(6), ""}, 2},
    };
    for (const Case& c : cases) {
        Machine m;
        // BIOS mode 1 is colour text with 40 columns, mode 3 with 80.
        m.set_display(Adapter::vga, c.columns == 40 ? 1 : 3);
        uint8_t next = 0;
        run_main(m, [&] {
            clear_screen();
            // "abcd" and start_col - 5 blanks bring the cursor to start_col: 4 + 70 = 74
            // characters put it in column 75. A start column other than 1 must therefore be at
            // least 5.
            if (c.start_col > 1) {
                write_text(literal("abcd"));
                write_text(text(repeat(' ', c.start_col - 5)));
            }
            print_line(text(c.line));
            next = cursor_row();
            end_program(0);
        });
        // As many rows are read as the case lists, so the trailing "" also checks that the row
        // after the text is empty.
        EXPECT_EQ(test::screen_rows(m, int(c.rows.size())), c.rows) << c.line;
        EXPECT_EQ(next, c.next_row) << c.line;
    }
}

TEST(Screen, PrintLineOnRow24ScrollsTheWindowAndKeepsRow25) {
    Machine m;
    run_main(m, [] {
        clear_screen();
        for (int i = 1; i <= 24; ++i) {
            // A named string, because the view made from it points at its characters.
            std::string s = "line " + std::to_string(i);
            print_line(text(s));
        }
        end_program(0);
    });
    EXPECT_EQ(m.row_text(1), "line 2");
    EXPECT_EQ(m.row_text(23), "line 24");
    EXPECT_EQ(m.row_text(24), "");
    EXPECT_EQ(m.row_text(25), "");
    EXPECT_EQ(m.cursor_row(), 23);  // row 24, counted from 0
}

// The INT 10h calls are counted just before and just after the write, which leaves out those that
// clear_screen makes. Equal counts mean that not even the cursor is moved through the BIOS during
// the write.
TEST(Screen, WritesGoToScreenMemoryWithoutABiosCallEachCharacter) {
    Machine m;
    size_t before = 0, after = 0;
    run_main(m, [&] {
        clear_screen();
        before = virt::current().calls_of(0x10).size();
        write_text(literal("You should have saved QBASIC.EXE"));
        after = virt::current().calls_of(0x10).size();
        end_program(0);
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(m.cell(1, 1), 0x0759);  // 'Y' in light grey on black
}

// Clearing must bring the labels back while the key line is on; a second toggle switches it off
// and blanks the row.
TEST(Screen, KeyLineShowsTheLabelsAndIsBlankedAgain) {
    std::string labels;
    for (int k = 1; k <= 10; ++k) {
        std::string n = std::to_string(k);
        // Each label takes 8 columns, so 1 to 9 are followed by seven blanks and 10 by six. The
        // blanks after the last one are dropped below, as row_text gives none.
        labels += n + repeat(' ', 8 - int(n.size()));
    }
    while (labels.back() == ' ') labels.pop_back();
    Machine m;
    std::string shown, cleared, hidden;
    run_main(m, [&] {
        clear_screen();
        toggle_key_line();
        shown = virt::current().row_text(25);
        print_line(literal("after"));
        clear_screen();
        cleared = virt::current().row_text(25);
        toggle_key_line();
        hidden = virt::current().row_text(25);
        end_program(0);
    });
    EXPECT_EQ(shown, labels);
    EXPECT_EQ(cleared, labels);
    EXPECT_EQ(hidden, "");
    EXPECT_EQ(m.row_text(1), "");
}

TEST(Screen, TheKeyLabelsFillTheirRowAndNothingBeyondIt) {
    // The 80 columns of row 25 hold the ten labels; the screen memory after
    // the last row is not the screen and stays as it was.
    Machine m;
    // 25 rows of 80 two-byte cells are 4000 bytes, so this is the first byte after the last cell
    // of row 25.
    const uint32_t after_screen = 0xB8000 + 2 * 80 * 25;
    m.memory[after_screen] = 'k';
    int stores = 0;
    run_main(m, [&] {
        clear_screen();
        int before = virt::current().cell_stores;
        toggle_key_line();
        stores = virt::current().cell_stores - before;
        end_program(0);
    });
    // Ten labels of 8 columns make 80 cells. A count of 80 means that each cell is stored once and
    // that no other store happens.
    EXPECT_EQ(stores, 80);
    EXPECT_EQ(m.memory[after_screen], 'k');
}

TEST(Screen, AStartAboveTheLastRowGoesOnAtTheDosCursorWithoutScrolling) {
    Machine m;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) m.memory[0xB8000 + 2 * (r * 80 + c)] = uint8_t('A' + r);
    // Row 9 counted from 0 is row 10 on the screen, the one filled with J.
    m.set_cursor(9, 0);
    run_main(m, [] {
        print_line(literal("first"));
        end_program(0);
    });
    EXPECT_EQ(m.row_text(1), repeat('A', 80));
    // Printing a line replaces just the cells of its text: five letters leave 75 of the old J.
    EXPECT_EQ(m.row_text(10), "first" + repeat('J', 75));
    EXPECT_EQ(m.row_text(11), repeat('K', 80));
}

// 40 columns hold five labels of 8, so the rest are left out and not wrapped.
TEST(Screen, FortyColumnKeyLineHasFiveLabels) {
    Machine m;
    m.set_display(Adapter::cga, 1);
    std::string shown;
    run_main(m, [&] {
        clear_screen();
        toggle_key_line();
        shown = virt::current().row_text(25);
        end_program(0);
    });
    EXPECT_EQ(shown, "1       2       3       4       5");
}

// The text goes to the file with CR and LF and leaves no trace on the screen, but clear_screen
// still works on the screen and adds nothing to the file.
TEST(Screen, RedirectedOutputGoesToTheFileAndClearStillClears) {
    Machine m;
    m.redirect_stdout();
    scribble(m);
    run_main(m, [] {
        print_line(literal("You should have saved QBASIC.EXE, possibly as QBASIC.SAV."));
        clear_screen();
        end_program(0);
    });
    EXPECT_EQ(m.stdout_bytes, "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.\r\n");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.row_text(r), "");
}

// The file has a column count of its own and the same rule of starting a new row first. After
// "abc" 77 columns are left, so 78 letters get a line break before them. The 85 letters start in
// column 1 and go out whole, without a break inside.
TEST(Screen, RedirectedOutputWrapsByItsOwnColumn) {
    Machine m;
    m.redirect_stdout();
    run_main(m, [] {
        print_line(text(letters(85)));  // a first line longer than a row starts in column 1
        write_text(literal("abc"));
        print_line(text(letters(78)));
        end_program(0);
    });
    EXPECT_EQ(m.stdout_bytes, letters(85) + "\r\nabc\r\n" + letters(78) + "\r\n");
}

// Without an edit state, output follows the redirection of stdout. Echo belongs to the screen and
// is dropped when both handles are redirected; copy goes to the file.
TEST(Screen, OutputGoesToTheScreenOrTheRedirectedFileAsTheEditStateSays) {
    struct Case {
        bool out_redirected, in_redirected;
        EditState state;
        bool on_screen, in_file;
    };
    const Case cases[] = {
        {false, false, EditState::none, true, false}, {false, true, EditState::echo, true, false},
        {true, false, EditState::none, false, true},  {true, false, EditState::echo, true, false},
        {true, true, EditState::echo, false, false},  {true, true, EditState::copy, false, true},
        {true, false, EditState::copy, false, true},
    };
    for (const Case& c : cases) {
        Machine m;
        if (c.out_redirected) m.redirect_stdout();
        // Empty input is enough, as nothing here reads it; what counts is that the handle is
        // redirected.
        if (c.in_redirected) m.redirect_stdin("");
        run_main(m, [&] {
            clear_screen();
            set_edit_state(c.state);
            write_char('Q');
            set_edit_state(EditState::none);
            end_program(0);
        });
        // Comparing two bools also checks absence: where a row says false, the Q must not be
        // there.
        EXPECT_EQ(m.row_text(1) == "Q", c.on_screen) << int(c.state) << c.out_redirected << c.in_redirected;
        EXPECT_EQ(m.stdout_bytes == "Q", c.in_file) << int(c.state) << c.out_redirected << c.in_redirected;
    }
}

// The labels belong to the screen alone. With stdout redirected and no edit state set, toggling
// them writes neither to the file nor to row 25.
TEST(Screen, KeyLabelsOutsideTheEditorGoNowhereWhenOutputIsRedirected) {
    Machine m;
    m.redirect_stdout();
    run_main(m, [] {
        clear_screen();
        toggle_key_line();
        print_line(literal("after the labels"));
        end_program(0);
    });
    EXPECT_EQ(m.stdout_bytes, "after the labels\r\n");
    EXPECT_EQ(m.row_text(25), "");
}

TEST(Screen, HandlesThatAreOtherDevicesCountAsRedirected) {
    Machine m;
    // Handle 1 is DOS standard output. The null device is no file, yet it is not the console
    // either, and that is what decides.
    m.connect(1, virt::HandleKind::null_device);
    bool redirected = false;
    run_main(m, [&] {
        redirected = stdout_redirected();
        end_program(0);
    });
    EXPECT_TRUE(redirected);
}

// The mode is looked at twice: during the run, when text must be possible, and after the end, when
// the mode found at start must be back.
TEST(Screen, ATextModeFoundAtStartIsKeptAndAGraphicsModeRunsInTextAndIsGivenBack) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows;
        uint8_t mode_after_first_write;
        int text_rows;
        uint16_t segment;
    };
    // Text screens of 25, 43 and 50 rows are kept, while 30 rows lead to a mode set with 25.
    // Graphics mode 12h runs in mode 3, and mode 4, which is 40 columns wide, in the 40-column
    // mode 1. The monochrome adapter has its text at segment B000h, the others at B800h.
    const Case cases[] = {
        {Adapter::vga, 3, 25, 3, 25, 0xB800},  {Adapter::cga, 1, 25, 1, 25, 0xB800},
        {Adapter::vga, 3, 50, 3, 50, 0xB800},  {Adapter::ega, 3, 43, 3, 43, 0xB800},
        {Adapter::vga, 3, 30, 3, 25, 0xB800},  {Adapter::mda, 7, 25, 7, 25, 0xB000},
        {Adapter::vga, 0x12, 30, 3, 25, 0xB800}, {Adapter::cga, 4, 25, 1, 25, 0xB800},
    };
    for (const Case& c : cases) {
        Machine m;
        m.set_display(c.adapter, c.mode, c.rows);
        uint8_t mode_seen = 0, rows_seen = 0;
        uint16_t segment = 0;
        run_main(m, [&] {
            clear_screen();
            print_line(literal("hello"));
            mode_seen = virt::current().video_mode();
            // The key line stands on the last row, so its number is also the number of text rows.
            rows_seen = key_line_row();
            segment = display().segment;
            end_program(0);
        });
        EXPECT_EQ(mode_seen, c.mode_after_first_write) << int(c.mode);
        EXPECT_EQ(rows_seen, c.text_rows) << int(c.mode);
        EXPECT_EQ(segment, c.segment) << int(c.mode);
        EXPECT_EQ(m.video_mode(), c.mode) << "the start mode is given back";
        // The text is looked for where no mode had to be set, since a BIOS mode set blanks the
        // screen and giving back the start mode would take "hello" with it.
        if (c.mode == c.mode_after_first_write && c.rows == c.text_rows) {
            EXPECT_EQ(m.row_text(1), "hello");
        }
    }
}

TEST(Screen, AStartModeOfAnotherWidthRunsInEightyColumnsAndIsGivenBack) {
    // 132-column text with 25 and 43 rows, and 800 x 600 graphics (100
    // columns): the dialogue must wrap at the 80 columns of the mode set.
    for (uint8_t mode : {0x55, 0x54, 0x6A}) {
        Machine m;
        m.set_display(Adapter::vga, mode, mode == 0x54 ? 43 : 25);
        uint8_t mode_seen = 0, width_seen = 0, rows_seen = 0;
        run_main(m, [&] {
            clear_screen();
            // 85 letters take 80 columns and 5 more on row 2, so "next" comes on row 3 and the
            // cursor on row 4. At 100 or 132 columns they would fit on one row.
            print_line(text(letters(85)));
            print_line(literal("next"));
            mode_seen = virt::current().video_mode();
            width_seen = text_width();
            rows_seen = key_line_row();
            // Checked inside the run, because the return to the start mode comes with the end.
            EXPECT_EQ(virt::current().row_text(1), letters(80)) << int(mode);
            EXPECT_EQ(virt::current().row_text(2), letters(85).substr(80)) << int(mode);
            EXPECT_EQ(virt::current().row_text(3), "next") << int(mode);
            EXPECT_EQ(cursor_row(), 4) << int(mode);
            end_program(0);
        });
        EXPECT_EQ(mode_seen, 3) << int(mode);
        EXPECT_EQ(width_seen, 80) << int(mode);
        EXPECT_EQ(rows_seen, 25) << int(mode);
        EXPECT_EQ(m.video_mode(), mode) << "the start mode is given back";
        // The mode number alone could match while the width does not, so the columns are checked
        // as well.
        EXPECT_EQ(m.columns(), mode == 0x6A ? 100 : 132);
    }
}

// With ibm_ega_font_rows set, both row counts must still be found as they are. A misread count
// would show in the row of the key line or in a needless mode set.
TEST(Screen, TheIbmEgaRowCountIsReadAsItsScreen) {
    for (uint8_t rows : {25, 43}) {
        Machine m;
        m.set_display(Adapter::ega, 3, rows);
        m.ibm_ega_font_rows = true;
        uint8_t key_line = 0;
        run_main(m, [&] {
            clear_screen();
            key_line = key_line_row();
            end_program(0);
        });
        EXPECT_EQ(key_line, rows);
        EXPECT_EQ(m.mode_sets, 0) << "no mode switch for a screen the adapter really shows";
    }
}

TEST(Screen, EndGivesBackTheCursorShapeAndStandsBelowTheLastLine) {
    Machine m;
    m.set_cursor_shape(0x05, 0x07);
    run_main(m, [] {
        clear_screen();
        print_line(literal("one"));
        print_line(literal("two"));
        // The cursor is hidden right before the end, so the end itself has to bring back the start
        // shape 0507h. Two printed lines leave the cursor on row 2, counted from 0.
        hide_cursor();
        end_program(0);
    });
    EXPECT_EQ(m.cursor_shape(), 0x0507);
    EXPECT_EQ(m.cursor_row(), 2);
    EXPECT_EQ(m.cursor_col(), 0);
}

TEST(Screen, InsertAndNormalCursorsFitTheAdapterAndAHiddenStartShapeEndsAsTheNormal) {
    struct Case {
        Adapter adapter;
        uint8_t mode;
        uint16_t start_shape, insert, normal, after;
    };
    // 2000h has the bit that hides the cursor, and 0700h starts below its last line. Neither is a
    // shape to give back, so these two end as 0707h. 0505h starts and ends on the same line and is
    // given back unchanged.
    const Case cases[] = {
        {Adapter::vga, 3, 0x0607, 0x0407, 0x0707, 0x0607},
        {Adapter::mda, 7, 0x0B0C, 0x040C, 0x0C0C, 0x0B0C},
        {Adapter::vga, 3, 0x2000, 0x0407, 0x0707, 0x0707},  // hidden at start: normal at the end
        {Adapter::vga, 3, 0x0505, 0x0407, 0x0707, 0x0505},  // a one-line cursor is a cursor
        {Adapter::vga, 3, 0x0700, 0x0407, 0x0707, 0x0707},  // split: normal at the end
    };
    for (const Case& c : cases) {
        Machine m;
        m.set_display(c.adapter, c.mode);
        m.set_cursor_shape(uint8_t(c.start_shape >> 8), uint8_t(c.start_shape));
        uint16_t insert = 0, normal = 0, hidden = 0;
        run_main(m, [&] {
            Machine& vm = virt::current();
            show_cursor(CursorShape::insert);
            insert = vm.cursor_shape();
            show_cursor(CursorShape::normal);
            normal = vm.cursor_shape();
            hide_cursor();
            hidden = vm.cursor_shape();
            end_program(0);
        });
        EXPECT_EQ(insert, c.insert);
        EXPECT_EQ(normal, c.normal);
        // The high byte alone is compared: 27h contains the hiding bit 20h, and then the last line
        // does not matter.
        EXPECT_EQ(hidden >> 8, 0x27);
        EXPECT_EQ(m.cursor_shape(), c.after);
    }
}

// The palette is expected to be loaded twice on EGA and VGA, at the first screen operation and at
// the end. On CGA it must stay as it was at start.
TEST(Screen, EgaAndVgaGetTheDefaultPaletteAtPrepareAndEnd) {
    // The 16-colour palette registers as the adapters set them, then the
    // border.
    const std::vector<uint8_t> defaults = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                           0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    auto palette = [](const Machine& m) { return std::vector<uint8_t>(std::begin(m.palette), std::end(m.palette)); };
    for (Adapter a : {Adapter::cga, Adapter::ega, Adapter::vga}) {
        Machine m;
        m.set_display(a, 3);
        const std::vector<uint8_t> at_start = palette(m);
        std::vector<uint8_t> after_prepare;
        run_main(m, [&] {
            clear_screen();
            Machine& vm = virt::current();
            after_prepare = palette(vm);
            // Changed behind the program's back: the end sets every entry again.
            if (vm.adapter != Adapter::cga)
                for (uint8_t& p : vm.palette) p = 0x15;
            end_program(0);
        });
        // The count catches a load that the contents would not show, such as setting the same
        // values twice during the run.
        EXPECT_EQ(m.palette_loads, a == Adapter::cga ? 0 : 2);
        EXPECT_EQ(after_prepare, a == Adapter::cga ? at_start : defaults);
        EXPECT_EQ(palette(m), a == Adapter::cga ? at_start : defaults);
    }
}

TEST(Screen, ClearScreenHidesTheCursorAtRow1Column1) {
    Machine m;
    m.set_cursor(12, 30);
    uint16_t shape = 0, at = 0;
    run_main(m, [&] {
        clear_screen();
        Machine& vm = virt::current();
        shape = vm.cursor_shape();
        // Row in the high byte and column in the low byte, both from 0, so row 1, column 1 is
        // 0000h. Hiding alone would leave the cursor at the start position 12, 30.
        at = vm.hardware_cursor;
        end_program(0);
    });
    EXPECT_EQ(shape >> 8, 0x27) << "hidden";
    EXPECT_EQ(at, 0x0000);
}

TEST(Screen, TheCursorShapeIsSetOnlyWhenItChanges) {
    // The line editor shows and hides the cursor around every key: a shape
    // already set is not set again.
    Machine m;
    // Holds the running total of INT 10h function 01h calls after each step; the differences
    // between neighbours are what is checked.
    std::vector<size_t> sets;
    run_main(m, [&] {
        Machine& vm = virt::current();
        auto count = [&] { sets.push_back(vm.count_calls(0x10, 0x01)); };
        hide_cursor();
        count();
        hide_cursor();
        count();
        show_cursor(CursorShape::normal);
        count();
        show_cursor(CursorShape::normal);
        count();
        show_cursor(CursorShape::insert);
        count();
        hide_cursor();
        count();
        end_program(0);
    });
    // An assertion that stops the test, since the lines below index up to 5. The first total is
    // not checked by itself, because preparing the screen may set the shape too.
    ASSERT_EQ(sets.size(), 6u);
    EXPECT_EQ(sets[1] - sets[0], 0u);
    EXPECT_EQ(sets[2] - sets[1], 1u);
    EXPECT_EQ(sets[3] - sets[2], 0u);
    EXPECT_EQ(sets[4] - sets[3], 1u);
    EXPECT_EQ(sets[5] - sets[4], 1u);
}

// The key line is still on when the program ends, so it is the end that must blank row 25, without
// moving the cursor from the row after "two".
TEST(Screen, TheEndSwitchesTheKeyLineOffAndLeavesTheCursorBelowTheLastLine) {
    Machine m;
    run_main(m, [] {
        clear_screen();
        toggle_key_line();
        print_line(literal("one"));
        print_line(literal("two"));
        end_program(0);
    });
    EXPECT_EQ(m.row_text(25), "");
    EXPECT_EQ(m.row_text(2), "two");
    EXPECT_EQ(m.cursor_row(), 2);  // row 3, counted from 0
    EXPECT_EQ(m.cursor_col(), 0);
    EXPECT_EQ(m.hardware_cursor, 0x0200);
}

TEST(Screen, TheBiosCursorIsWhereTheTextGoesOn) {
    // Counted from 1 inside, from 0 for the BIOS: after "abc" on row 1 the
    // next character goes in row 1, column 4.
    Machine m;
    uint16_t stored = 0, placed = 0;
    run_main(m, [&] {
        Machine& vm = virt::current();
        clear_screen();
        write_text(literal("abc"));
        // Read before the cursor is shown: the BIOS data area must hold the position while the
        // cursor is still hidden after clearing.
        stored = vm.bda16(bios_data::cursor_position(0));
        show_cursor(CursorShape::normal);
        // Showing the cursor must place it where the text goes on, at row 0, column 3, which is
        // 0003h.
        placed = vm.hardware_cursor;
        end_program(0);
    });
    EXPECT_EQ(stored, 0x0003);
    EXPECT_EQ(placed, 0x0003);
    EXPECT_EQ(m.cursor_row(), 0);
    // The last text had no line break, and the end adds none.
    EXPECT_EQ(m.cursor_col(), 3);
}

TEST(Screen, ALineBreakThatDosWroteIntoARedirectedOutputIsCountedOnTheScreen) {
    // The report goes to the file; the console still counts its two line
    // breaks from the row the echo left, and the end puts the cursor there.
    Machine m;
    m.redirect_stdout();
    run_main(m, [] {
        clear_screen();
        set_edit_state(EditState::echo);
        write_text(literal("Y"));
        // Back to none, so that with stdout redirected the following output goes to the file and
        // no longer to the screen.
        set_edit_state(EditState::none);
        new_line();
        // Tells the console of a line break that it did not write itself. Without this call its
        // row count would fall behind.
        note_dos_new_line();
        note_dos_new_line();
        end_program(0);
    });
    EXPECT_EQ(m.row_text(1), "Y");
    // Counted from 0: new_line and the two noted breaks make three, and the Y stood on row 0.
    EXPECT_EQ(m.cursor_row(), 3);
    EXPECT_EQ(m.cursor_col(), 0);
}
