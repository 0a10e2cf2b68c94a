// The program frame on the modelled PC: start, the refusal, the end
// sequence, the fatal report, the Break stop, the traps and the
// critical-error handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/run_error.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "platform/services.h"
#include "runtime/last_words.h"
#include "runtime/program.h"
#include "tests/support/fatal_report.h"
#include "tests/support/run.h"
#include "tests/support/target_file.h"

using test::run_frame;
using test::run_main;
using virt::Machine;

namespace {

// Where DOS direct output of the report lands when nothing is redirected.
std::vector<std::string> rows(const Machine& m, int n) { return test::screen_rows(m, n); }

[[noreturn]] void raise_at(uint16_t site, uint16_t number) {
    set_call_site(site);
    raise_run_error(number);
}

}  // namespace

TEST(Frame, UnderDos1EndsSilentlyThroughInt20) {
    Machine m;
    m.dos_major = 1;
    bool ran = false;
    int code = run_main(m, [&] { ran = true; end_program(0); });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(m.terminated_by_int20);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(m.calls.size(), 2u);  // 30h, then INT 20h
    EXPECT_EQ(m.calls[0], (virt::Call{0x21, 0x30, 0x00}));
    EXPECT_EQ(m.calls[1].vector, 0x20);
}

TEST(Frame, RefusesDos2Before210WithoutTouchingTheMachine) {
    for (uint8_t minor : {0, 5, 9}) {
        Machine m;
        m.dos_major = 2;
        m.dos_minor = minor;
        m.set_cursor(3, 0);
        bool ran = false;
        int code = run_main(m, [&] { ran = true; end_program(0); });
        EXPECT_FALSE(ran);
        EXPECT_EQ(code, 1) << "minor " << int(minor);
        // The text sits between two line breaks, written through DOS.
        EXPECT_EQ(m.row_text(4), "");
        EXPECT_EQ(m.row_text(5), "Requires DOS 2.10 or later");
        EXPECT_EQ(m.cursor_row(), 5);
        EXPECT_EQ(m.cursor_col(), 0);
        EXPECT_EQ(m.count_calls(0x21, 0x25), 0u);
        EXPECT_EQ(m.count_calls(0x21, 0x33), 0u);
        EXPECT_EQ(m.count_calls(0x21, 0x0C), 0u);  // no key wait
        EXPECT_TRUE(m.calls_of(0x10).empty());     // the console never ran
        EXPECT_EQ(m.break_flag, 1);
    }
}

TEST(Frame, RunsTheMainProcedureFromDos210On) {
    for (auto [major, minor] : {std::pair{2, 10}, {3, 30}, {6, 22}}) {
        Machine m;
        m.dos_major = uint8_t(major);
        m.dos_minor = uint8_t(minor);
        bool ran = false;
        EXPECT_EQ(run_main(m, [&] { ran = true; end_program(0); }), 0);
        EXPECT_TRUE(ran);
    }
}

TEST(Frame, TakesOverVectorsAndBreakCheckingAndGivesThemBack) {
    Machine m;
    m.break_flag = 1;
    const pc::Trap traps[3] = {pc::Trap::divide_error, pc::Trap::overflow, pc::Trap::critical_error};
    pc::FarPtr during[3], stubs[3];
    uint8_t break_during = 9;
    int code = run_main(m, [&] {
        for (int i = 0; i < 3; ++i) stubs[i] = pc::trap_stub(traps[i]);
        during[0] = dos_get_vector(0x00);
        during[1] = dos_get_vector(0x04);
        during[2] = dos_get_vector(0x24);
        break_during = dos_get_break();
        end_program(0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(break_during, 0);
    EXPECT_EQ(m.break_flag, 1);
    const uint8_t vectors[3] = {0x00, 0x04, 0x24};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(during[i].segment, stubs[i].segment);
        EXPECT_EQ(during[i].offset, stubs[i].offset);
        EXPECT_EQ(m.vector(vectors[i]).segment, m.dos_vector(vectors[i]).segment);
        EXPECT_EQ(m.vector(vectors[i]).offset, m.dos_vector(vectors[i]).offset);
    }
    // A normal end waits for no key and leaves the screen alone.
    EXPECT_EQ(m.count_calls(0x21, 0x0C), 0u);
    EXPECT_EQ(m.cell_stores, 0);
}

TEST(Frame, ExitCodeOfTheMainProcedureIsPassedOn) {
    Machine m;
    EXPECT_EQ(run_main(m, [] { end_program(1); }), 1);
}

TEST(FatalReport, NamesTheErrorModuleAndLocationThenWaitsForAKey) {
    Machine m;
    m.type_ahead_text("xy");  // dropped by the flush before the read
    m.type_later_text("k");
    int code = run_main(m, [] {
        clear_screen();
        print_line(literal("Do you wish to continue? Y"));
        raise_at(0x0061, error_path_file_access);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(rows(m, 6), (std::vector<std::string>{
                              "Do you wish to continue? Y", "",
                              test::fatal_report_line("Path/File access error", 0x0061), "",
                              "Hit any key to return to system", ""}));
    // After the key DOS goes on at column 1 of the next row.
    EXPECT_EQ(m.cursor_row(), 5);
    EXPECT_EQ(m.cursor_col(), 0);
    EXPECT_TRUE(m.later_keys.empty());
    EXPECT_EQ(m.count_calls(0x21, 0x0C), 1u);
}

// A key the user is still typing as the report appears (the answer's Enter
// held, a second key of a pair) must not be taken as the key that dismisses
// it: the wait pauses and flushes, and the next key ends it.
TEST(FatalReport, AKeyTypedAsTheReportAppearsIsDroppedAndTheNextOneEndsTheWait) {
    Machine m;
    m.type_soon_text("q");
    m.type_later_text("k");
    int code = run_main(m, [] { raise_at(0x0061, error_path_file_access); });
    EXPECT_EQ(code, 1);
    std::vector<std::string> shown = rows(m, 5);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Hit any key to return to system"), shown.end());
    EXPECT_TRUE(m.soon_keys.empty());
    EXPECT_TRUE(m.later_keys.empty()) << "the wait ended before the key after the one typed early";
    EXPECT_TRUE(m.key_buffer.empty()) << "a key left for the shell";
}

TEST(FatalReport, NumbersWithoutATextAreUnprintable) {
    struct Case {
        uint16_t number;
        const char* text;
    };
    for (Case c : {Case{1, "Unprintable error"}, {100, "Unprintable error"}, {255, "Unprintable error"},
                   {53, "File not found"}, {62, "Input past end of file"}}) {
        Machine m;
        m.redirect_stdout();
        EXPECT_EQ(run_main(m, [&] { raise_at(0x00CE, c.number); }), 1);
        EXPECT_EQ(m.stdout_bytes, test::fatal_report(c.text, 0x00CE))
            << c.number;
    }
}

TEST(FatalReport, LoadSegmentAndOffsetAreFourUpperCaseHexDigits) {
    struct Case {
        uint16_t psp;
        uint16_t site;
        const char* segment;  // the load segment, PSP + 10h
    };
    // Between them every hexadecimal digit, in every place.
    for (Case c : {Case{0x0A2B, 0xBEEF, "0A3B"}, {0x0113, 0x4567, "0123"}, {0x4557, 0x89AB, "4567"},
                   {0x899B, 0xCDEF, "89AB"}, {0xCDDF, 0x0123, "CDEF"}, {0xF08A, 0xF09A, "F09A"}}) {
        Machine m;
        m.psp_segment = c.psp;
        m.redirect_stdout();
        run_main(m, [&] { raise_at(c.site, 5); });
        EXPECT_EQ(m.stdout_bytes, test::fatal_report("Illegal function call", c.site, c.segment));
    }
}

TEST(FatalReport, RedirectedStandardInputOrOutputSkipsTheKeyWait) {
    for (int which : {0, 1}) {
        Machine m;
        if (which == 0) m.redirect_stdin("");
        else m.redirect_stdout();
        EXPECT_EQ(run_main(m, [] { raise_at(0x0042, 62); }), 1);
        EXPECT_EQ(m.count_calls(0x21, 0x0C), 0u);
        EXPECT_EQ(m.clock, 0u);  // nor its pause
    }
}

TEST(BreakStop, WritesBreakAfterTheTypedTextThenWaits) {
    Machine m;
    m.type_later_text(" ");
    int code = run_main(m, [] {
        clear_screen();
        write_text(literal("Do you wish to continue? abc"));
        break_stop();
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(rows(m, 3), (std::vector<std::string>{"Do you wish to continue? abc*Break*",
                                                     "Hit any key to return to system", ""}));
    // The keyboard is flushed first (AL = 0), then by the key wait (AL = 7).
    auto dos = m.calls_of(0x21);
    std::vector<uint8_t> flushes;
    for (auto c : dos)
        if (c.ah == 0x0C) flushes.push_back(c.al);
    EXPECT_EQ(flushes, (std::vector<uint8_t>{0x00, 0x07}));
}

TEST(EndSequence, AFailingEndRoutineIsReportedOnceAndTheEndStartsAgain) {
    Machine m;
    m.type_later_text(" ");
    int passes = 0;
    int calls = 0;
    int code = run_frame(m, {[&] {
                                 test::add_end_step([&] {
                                     if (calls++ == 0) raise_run_error(error_permission_denied);
                                 });
                             },
                             [&] {
                                 ++passes;
                                 set_call_site(0x0077);
                                 end_program(0);
                             }});
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(m.count_calls(0x21, 0x0C), 1u);  // one key wait
    EXPECT_EQ(m.row_text(2), test::fatal_report_line("Permission denied", 0x0077));
    EXPECT_EQ(m.count_calls(0x21, 0x4C), 1u);
}

TEST(Traps, DivideAndOverflowRaiseTheirErrors) {
    struct Case {
        pc::Trap trap;
        uint16_t site;
        const char* text;
    };
    for (Case c : {Case{pc::Trap::divide_error, 0, "Division by zero"},
                   {pc::Trap::overflow, 0, "Overflow"},
                   {pc::Trap::overflow, 0x0061, "Illegal function call"}}) {
        Machine m;
        m.redirect_stdout();
        run_main(m, [&] {
            set_call_site(c.site);
            pc::processor_trap(c.trap);
        });
        EXPECT_NE(m.stdout_bytes.find(c.text), std::string::npos) << m.stdout_bytes;
    }
}

namespace {

struct CriticalCase {
    uint8_t code;
    bool disk;
    uint16_t attribute;
    uint8_t dos_major;
    uint16_t extended;  // 0: what DOS gives for the code
    const char* text;
};

// The critical error meets a file call of the main procedure: a seek on a
// handle of its own.
std::string critical_report(const CriticalCase& c, int* releases, int* resets) {
    Machine m;
    m.dos_major = c.dos_major;
    m.redirect_stdout();
    virt::CriticalFault fault;
    fault.ah = 0x42;
    fault.code = c.code;
    fault.disk = c.disk;
    fault.device_attribute = c.attribute;
    fault.extended_error = c.extended;
    m.critical_faults.push_back(fault);
    static int* release_count;
    release_count = releases;
    *releases = 0;
    int code = run_frame(m, {[] { test::set_release_step([] { ++*release_count; }); },
                             [] {
                                 set_call_site(0x008B);
                                 (void)dos_seek(5, test::pattern_at);
                                 end_program(0);
                             }});
    EXPECT_EQ(code, 1);
    *resets = m.disk_resets;
    return m.stdout_bytes;
}

}  // namespace

TEST(CriticalError, EachCodeRaisesItsRunError) {
    const CriticalCase cases[] = {
        {0x00, true, 0, 6, 0, "Permission denied"},
        {0x01, true, 0, 6, 0, "Device unavailable"},
        {0x02, true, 0, 6, 0, "Disk not ready"},
        {0x02, false, 0x8000, 6, 0, "Device timeout"},
        {0x02, false, 0x0080, 6, 0, "Disk not ready"},  // a block device counts as a disk
        {0x07, true, 0, 6, 0, "Disk-media error"},
        {0x07, false, 0x8000, 6, 0, "Device I/O error"},
        {0x09, false, 0x8000, 6, 0, "Out of paper"},
        {0x0A, true, 0, 6, 0, "Device fault"},
        {0x0C, true, 0, 6, 0, "Device I/O error"},
        {0x0C, true, 0, 6, 32, "Permission denied"},  // sharing violation
        {0x02, true, 0, 3, 33, "Permission denied"},  // lock violation
        {0x02, true, 0, 2, 33, "Disk not ready"},     // no extended error before DOS 3
        // Codes the verdicts do not name are I/O errors.
        {0x04, true, 0, 6, 0, "Device I/O error"},   // CRC error
        {0x06, true, 0, 6, 0, "Device I/O error"},   // seek error
        {0x08, true, 0, 6, 0, "Device I/O error"},   // sector not found
        {0x0B, true, 0, 6, 0, "Device I/O error"},   // read fault
        {0x04, false, 0x8000, 6, 0, "Device I/O error"},
        // Extended errors past the sharing and lock violations are the code's.
        {0x02, true, 0, 6, 34, "Disk not ready"},     // invalid disk change
        {0x00, true, 0, 6, 82, "Permission denied"},
        {0x0C, true, 0, 6, 83, "Device I/O error"},   // fail on INT 24h
        {0x0A, true, 0, 6, 31, "Device fault"},       // general failure, below the sharing violation
    };
    for (const CriticalCase& c : cases) {
        int releases = 0, resets = 0;
        std::string out = critical_report(c, &releases, &resets);
        EXPECT_EQ(out, test::fatal_report(c.text, 0x008B))
            << "code " << int(c.code) << " DOS " << int(c.dos_major);
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(resets, c.code == 0 ? 1 : 0);
    }
}

TEST(CriticalError, AskesForTheExtendedErrorOnlyFromDos3On) {
    for (uint8_t major : {2, 3}) {
        Machine m;
        m.dos_major = major;
        m.dos_minor = 10;
        m.redirect_stdout();
        m.critical_faults.push_back({0x21, 0x42, 0x02});
        run_main(m, [] { (void)dos_seek(5, 0); end_program(0); });
        EXPECT_EQ(m.count_calls(0x21, 0x59), major >= 3 ? 1u : 0u);
    }
}

TEST(CriticalError, AnErrorDuringTheDiskResetIsIgnored) {
    Machine m;
    m.redirect_stdout();
    m.critical_faults.push_back({0x21, 0x42, 0x00});
    m.critical_faults.push_back({0x21, 0x0D, 0x02});
    EXPECT_EQ(run_main(m, [] { (void)dos_seek(5, 0); end_program(0); }), 1);
    EXPECT_NE(m.stdout_bytes.find("Permission denied"), std::string::npos);
    EXPECT_TRUE(m.critical_faults.empty());  // the nested one was met and answered
}

TEST(Frame, AReportOnAFailingStandardOutputIsAnsweredAtOnceAndEndsOnce) {
    // Standard output on a device with nothing behind it: the first write
    // raises, and every character of the report meets the error again. DOS
    // gets "fail" from 3.0 on and "ignore" before, and the end runs once.
    struct Case {
        uint8_t major, minor;
        uint8_t answer;
    };
    for (Case c : {Case{2, 11, 0}, Case{3, 30, 3}, Case{6, 22, 3}}) {
        Machine m;
        m.dos_major = c.major;
        m.dos_minor = c.minor;
        m.connect(1, virt::HandleKind::failing_device);
        int code = run_main(m, [] {
            const char text[] = "lost";
            (void)dos_write(1, text, 4);
            end_program(0);
        });
        EXPECT_EQ(code, 1) << int(c.major);
        ASSERT_FALSE(m.critical_answers.empty()) << int(c.major);
        for (uint8_t a : m.critical_answers) EXPECT_EQ(a, c.answer) << int(c.major);
        EXPECT_EQ(m.count_calls(0x21, 0x4C), 1u);
        for (uint8_t v : {0x00, 0x04, 0x23, 0x24}) {
            EXPECT_EQ(m.vector(v).segment, m.dos_vector(v).segment);
            EXPECT_EQ(m.vector(v).offset, m.dos_vector(v).offset);
        }
        EXPECT_EQ(m.break_flag, 1);
    }
}

namespace {

// Runs before, one for each way a run can end.
struct Ending {
    const char* name;
    std::function<void(Machine&)> run;
};

const Ending endings[] = {
    {"the keys ran out at the prompt",
     [](Machine& m) {
         m.kernel_breaks = true;
         m.type_ahead_text("a");
         EXPECT_THROW(run_main(m,
                               [] {
                                   static LineEditor editor;
                                   read_line(editor);
                                   end_program(0);
                               }),
                      virt::KeyboardExhausted);
     }},
    {"a fatal report",
     [](Machine& m) {
         m.type_later_text(" ");
         EXPECT_EQ(run_main(m, [] { raise_at(0x0061, error_file_not_found); }), 1);
     }},
    {"a Break",
     [](Machine& m) {
         m.type_ahead({0x2E03});
         m.type_later_text(" ");
         EXPECT_EQ(run_main(m,
                            [] {
                                static LineEditor editor;
                                read_line(editor);
                                end_program(0);
                            }),
                   1);
     }},
    {"a critical error",
     [](Machine& m) {
         m.type_later_text(" ");
         virt::CriticalFault fault;
         fault.ah = 0x42;
         fault.code = 0x02;
         m.critical_faults.push_back(fault);
         EXPECT_EQ(run_main(m,
                            [] {
                                (void)dos_seek(5, 0);
                                end_program(0);
                            }),
                   1);
     }},
};

}  // namespace

// A run behaves as on a fresh process whatever the run before it in the
// same process did: the fuzzer and the differential runs play many runs in
// one. Here a kernel that looks for breaks (on console calls only: BREAK
// OFF) meets a Ctrl-C at a beep outside the answer's input: "^C", and DOS
// carries on.
TEST(Frame, StartsFreshAfterEachWayARunCanEnd) {
    for (const Ending& before : endings) {
        SCOPED_TRACE(std::string("after ") + before.name);
        {
            Machine first;
            before.run(first);
        }
        Machine m;
        m.kernel_breaks = true;
        m.break_flag = 0;
        m.type_ahead({0x2E03});
        m.type_later_text(" ");  // for a key wait, which must not come
        int code = run_main(m, [] {
            beep();
            end_program(0);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(rows(m, 2), (std::vector<std::string>{"^C", ""}));
        EXPECT_EQ(m.count_calls(0x21, 0x0C), 0u);  // no key wait
    }
}
