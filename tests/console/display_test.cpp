// The display found at start on the modelled PC: which modes the run keeps,
// which it sets to 80 x 25 (or 40 x 25) at the first output, how EGA and VGA
// are told apart, and what the end gives back.
#include <gtest/gtest.h>

#include "console/display.h"
#include "console/screen.h"
#include "platform/bios_data.h"
#include "runtime/program.h"
#include "tests/support/run.h"

using test::run_main;
using virt::Adapter;
using virt::Machine;

namespace {

size_t mode_sets(const Machine& m) { return m.count_calls(0x10, 0x00); }

}  // namespace

TEST(Display, AStartModeIsKeptOrRunsInTheTextModeOfItsWidthAndIsSetAgainAtTheEnd) {
    struct Case {
        const char* what;
        Adapter adapter;
        uint8_t mode, rows;
        uint8_t columns;  // as the BIOS reports them; 0: the mode's own
        uint8_t run_mode, run_width, run_rows;  // while the program runs
        bool set_at_start;                       // the mode set at the first output
        bool set_at_end;                         // and the start mode set again at the end
    };
    const Case cases[] = {
        {"MDA text", Adapter::mda, 7, 25, 0, 7, 80, 25, false, false},
        {"VGA monochrome text", Adapter::vga, 7, 25, 0, 7, 80, 25, false, false},
        {"CGA 40 columns", Adapter::cga, 1, 25, 0, 1, 40, 25, false, false},
        {"VGA 40 columns", Adapter::vga, 0, 25, 0, 0, 40, 25, false, false},
        {"VGA 80 x 25", Adapter::vga, 3, 25, 0, 3, 80, 25, false, false},
        {"VGA 80 x 50", Adapter::vga, 3, 50, 0, 3, 80, 50, false, false},
        {"EGA 80 x 43", Adapter::ega, 3, 43, 0, 3, 80, 43, false, false},
        {"VGA 80 x 30", Adapter::vga, 3, 30, 0, 3, 80, 25, true, true},
        {"VGA 40 x 30", Adapter::vga, 0, 30, 0, 0, 40, 25, true, true},
        {"132 columns under mode 3", Adapter::vga, 3, 25, 132, 3, 80, 25, true, true},
        {"CGA 320 x 200 graphics", Adapter::cga, 4, 25, 0, 1, 40, 25, true, true},
        {"CGA 640 x 200 graphics", Adapter::cga, 6, 25, 0, 3, 80, 25, true, true},
        {"VGA 320 x 200 x 256", Adapter::vga, 0x13, 25, 0, 1, 40, 25, true, true},
        {"VGA 640 x 480 graphics", Adapter::vga, 0x12, 30, 0, 3, 80, 25, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.set_display(c.adapter, c.mode, c.rows);
        if (c.columns) m.bda_store16(bios_data::columns, c.columns);
        uint8_t mode = 0, width = 0, rows = 0;
        size_t sets_while_running = 0;
        std::string first_row;
        run_main(m, [&] {
            Machine& vm = virt::current();
            print_line(literal("hello"));
            mode = vm.video_mode();
            width = text_width();
            rows = key_line_row();
            first_row = vm.row_text(1);
            sets_while_running = mode_sets(vm);
            end_program(0);
        });
        EXPECT_EQ(mode, c.run_mode);
        EXPECT_EQ(width, c.run_width);
        EXPECT_EQ(rows, c.run_rows);
        EXPECT_EQ(first_row, "hello") << "the text is where the adapter shows it";
        EXPECT_EQ(sets_while_running, c.set_at_start ? 1u : 0u);
        EXPECT_EQ(mode_sets(m) - sets_while_running, c.set_at_end ? 1u : 0u);
        EXPECT_EQ(m.video_mode(), c.mode) << "the start mode at the end";
    }
}

TEST(Display, EgaAndVgaAreToldFromTheDisplayCodeElseFromTheEgaCall) {
    // Only an EGA or VGA gets the default palette (at the first output and
    // at the end); 1A00h answers on a VGA BIOS, 12h on an EGA's.
    struct Case {
        Adapter adapter;
        int display_code;  // -1: what the adapter's BIOS gives
        bool ega_or_vga;
    };
    const Case cases[] = {
        {Adapter::vga, -1, true},    // VGA colour (08h)
        {Adapter::vga, 0x07, true},  // VGA monochrome
        {Adapter::vga, 0x04, true},  // EGA colour on a VGA BIOS
        {Adapter::vga, 0x05, true},  // EGA monochrome
        {Adapter::vga, 0x0C, true},  // MCGA analog colour
        {Adapter::vga, 0x02, false},  // CGA the active display
        {Adapter::vga, 0x01, false},  // MDA
        {Adapter::vga, 0xFF, false},  // unknown display
        {Adapter::ega, -1, true},     // no 1A00h: the EGA call says so
        {Adapter::cga, -1, false},    // neither call answers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adapter " << int(c.adapter) << ", display code " << c.display_code);
        Machine m;
        m.set_display(c.adapter, 3);
        m.display_code = c.display_code;
        run_main(m, [] {
            clear_screen();
            end_program(0);
        });
        EXPECT_EQ(m.palette_loads, c.ega_or_vga ? 2 : 0);
    }
}

TEST(Display, AnEgaOrVgaWithoutTheFontCallIsTakenForTwentyFiveRows) {
    for (Adapter a : {Adapter::ega, Adapter::vga}) {
        Machine m;
        m.set_display(a, 3);
        m.font_call_missing = true;
        uint8_t rows = 0;
        run_main(m, [&] {
            print_line(literal("hello"));
            rows = key_line_row();
            end_program(0);
        });
        EXPECT_EQ(rows, 25);
        EXPECT_EQ(mode_sets(m), 0u) << "a 25-row screen needs no mode set";
        EXPECT_EQ(m.row_text(1), "hello");
    }
}

TEST(Display, AfterTheModeSetTheCursorShapesAreSetAfresh) {
    // The mode set gives the cursor the BIOS's own shape: the normal shape
    // must be set again even where it is the shape found at start.
    Machine m;
    m.set_display(Adapter::vga, 0x12, 30);
    m.set_cursor_shape(0x07, 0x07);
    uint16_t normal = 0;
    run_main(m, [&] {
        show_cursor(CursorShape::normal);
        normal = virt::current().cursor_shape();
        end_program(0);
    });
    EXPECT_EQ(normal, 0x0707);
}

TEST(Display, AModeSetOnAnotherPageShowsTheRunThereAndTheEndSelectsItAgain) {
    // A VGA in 80 x 30 text on page 1: the mode set at the first output
    // selects page 0, the run selects page 1 again, and so does the end after
    // setting the start mode back.
    Machine m;
    m.set_display(Adapter::vga, 3, 30);
    pc::Regs r{};
    r.ah = 0x05;
    r.al = 1;
    virt::video_service(m, r);
    uint8_t page = 0;
    std::string shown;
    run_main(m, [&] {
        Machine& vm = virt::current();
        clear_screen();
        print_line(literal("on page 1"));
        page = vm.active_page();
        shown = vm.row_text(1);
        end_program(0);
    });
    EXPECT_EQ(page, 1);
    EXPECT_EQ(shown, "on page 1");
    EXPECT_EQ(mode_sets(m), 2u);
    EXPECT_EQ(m.active_page(), 1);
}
