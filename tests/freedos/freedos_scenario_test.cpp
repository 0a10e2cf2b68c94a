// The scenario suite played on the real program on FreeDOS under QEMU: the
// scenarios that DOSBox plays, with the same checks, and those that only a
// real kernel stages (disk buffers, INT 23h and INT 24h from the kernel, a
// floppy controller, real keystrokes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/freedos/qemu_run.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace {

// Faults staged by CRITERR.COM, as under DOSBox; a write-protected floppy
// is the real thing.
const std::map<std::string, std::string> fault_commands = {
    {"write-protect-at-write", "A:\\CRITERR 40 0"},
    {"not-ready-at-write", "A:\\CRITERR 40 2"},
    {"write-protected-floppy", ""},
    {"record-sector-fails", ""},
};

freedos::Disk disk(const test::Scenario& s) {
    if (s.disk == "hard-disk") return freedos::Disk::hard_disk;
    for (const std::string& f : s.faults)
        if (f == "write-protected-floppy") return freedos::Disk::write_protected_floppy;
    return freedos::Disk::floppy;
}

// A scenario that names FreeDOS, or one that DOSBox plays with the default
// DOS version (FreeDOS has only its own).
bool plays_here(const test::Scenario& s) {
    return s.runs_on("freedos") || (s.runs_on("dos") && s.dos_major == 6 && s.dos_minor == 22);
}

std::string hex(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// What WATCH saw, for the failure reports.
std::string watched(const freedos::DosState& s) {
    const uint8_t* w = s.watch;
    std::string out = "INT 24h calls: " + std::to_string(w[1]);
    if (w[1])
        out += " (first AX=" + hex(w[0x0A] | w[0x0B] << 8, 4) + " DI=" + hex(w[0x0C] | w[0x0D] << 8, 4) +
               " in INT 21h AH=" + hex(w[0x09], 2) + ", last in AH=" + hex(w[0x0E], 2) + ")";
    out += "; INT 21h calls met with a break pending: " + std::to_string(w[8]);
    if (w[8])
        out += " (first AH=" + hex(w[3], 2) + " AL=" + hex(w[2], 2) + " DL=" + hex(w[4], 2) + ", last AH=" + hex(w[6], 2) +
               " AL=" + hex(w[5], 2) + " DL=" + hex(w[7], 2) + ")";
    return out;
}

class FreeDosScenario : public testing::TestWithParam<std::string> {};

TEST_P(FreeDosScenario, PlaysAsTheSuiteSays) {
    const test::Scenario s = test::load_scenario(GetParam());
    if (!plays_here(s)) GTEST_SKIP() << s.name << " is not staged on FreeDOS";
    if (!s.known_fault.empty() && !std::getenv("FILTMEND_KNOWN_FAULTS"))
        GTEST_SKIP() << s.name << ": known fault: " << s.known_fault;
    ASSERT_TRUE(s.dos_major == 6 && s.dos_minor == 22) << "FreeDOS cannot pretend to be another DOS version";
    SCOPED_TRACE(s.name + ": " + s.title);

    // FreeDOS is a kernel with disk buffers and breaks: `kernel:` asks the
    // modelled PC for what it does anyway.
    freedos::Run run(disk(s), s.current_folder);
    // QEMU's display is a VGA.
    if (s.display) {
        const test::Display& d = *s.display;
        if (d.adapter != "vga" || !(d.rows == 25 || (d.rows == 50 && d.mode == 3)))
            GTEST_SKIP() << "QEMU has a VGA only";
        run.video_mode(d.mode, d.rows == 50);
    }
    run.watch();
    if (s.hold_at) run.hold_at(*s.hold_at);
    for (const std::string& fault : s.faults) {
        if (fault.rfind("critical-at-write ", 0) == 0) {
            run.command("A:\\CRITERR 40 " + fault.substr(18));
            continue;
        }
        // The shell reads the batch file through DOS: CRITERR would take
        // its read for the program's.
        if (fault.rfind("critical-at-read ", 0) == 0) GTEST_SKIP() << "no FreeDOS staging for a failing read";
        auto f = fault_commands.find(fault);
        ASSERT_NE(f, fault_commands.end()) << "no FreeDOS staging for fault " << fault;
        if (!f->second.empty()) run.command(f->second);
    }
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run.add_folder(f.name);
        else run.add_file(f.name, f.bytes(), f.read_only);
    }
    if (!s.arguments.empty()) run.program("A:\\FILTMEND " + s.arguments);
    run.keys(s.keys);
    // FreeDOS's console driver drops a 0000h key word that comes without
    // the BIOS break flag, so a Ctrl-Break for the key wait is pressed on
    // the keyboard once the wait shows.
    const bool break_later = std::find(s.keys_later.begin(), s.keys_later.end(), 0x0000) != s.keys_later.end();
    if (!break_later) run.keys_later(s.keys_later);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (std::find(s.faults.begin(), s.faults.end(), "record-sector-fails") != s.faults.end())
        run.fail_writes_at("QBASIC.EXE", test::pattern_at);
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);
    if (s.input_left) run.record_input_left();
    for (const test::Step& step : s.steps) {
        switch (step.kind) {
        case test::Step::wait_screen: run.wait_screen(step.text); break;
        case test::Step::wait_held: run.wait_held(); break;
        case test::Step::press: run.press(step.keys); break;
        case test::Step::eject: run.eject(); break;
        }
    }
    if (break_later) {
        run.wait_screen("Hit any key to return to system");
        run.press(s.keys_later);
    }

    const freedos::Result r = run.run_program();
    ASSERT_TRUE(r.finished) << "QEMU did not end through the debug-exit device\n" << r.log;
    ASSERT_TRUE(r.screen && r.screen_before && r.state && r.state_before) << "a dump is missing\n" << r.log;
    const std::string seen = watched(*r.state);
    RecordProperty("watched", seen);
    SCOPED_TRACE(seen);
    test::Outcome o;
    o.exit_code = r.exit_code;
    for (int row = 1; row <= r.screen->rows; ++row) o.rows.push_back(r.screen->row(row));
    o.cursor = {r.screen->cursor_row, r.screen->cursor_col};
    o.output = r.output;
    o.input_left = r.input_left;
    o.file = [&run](const std::string& name) {
        if (run.is_folder(name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::vector<uint8_t>> bytes = run.file(name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, *bytes};
    };
    o.log = r.log;
    test::check_outcome(s, o);
    if (s.critical) {
        EXPECT_GE(r.state->watch[1], 1) << "no critical error reached the program";
        EXPECT_EQ(hex(r.state->watch[0x0A] | r.state->watch[0x0B] << 8, 4), hex(s.critical->first, 4)) << "AX at INT 24h";
        EXPECT_EQ(hex(r.state->watch[0x0C] | r.state->watch[0x0D] << 8, 4), hex(s.critical->second, 4)) << "DI at INT 24h";
    }

    // Whatever the way out, DOS gets back its vectors, its break checking
    // and the cursor shape, and no break is left pending for the shell.
    for (size_t v = 0; v < 5; ++v)
        EXPECT_EQ(hex(r.state->vectors[v], 8), hex(r.state_before->vectors[v], 8))
            << "vector " << hex(freedos::DosState::vector_numbers[v], 2) << "h";
    EXPECT_EQ(r.state->break_checking, r.state_before->break_checking);
    EXPECT_FALSE(r.state->bios_break) << "the BIOS break flag is left set";
    EXPECT_EQ(r.screen->cursor_start, r.screen_before->cursor_start);
    EXPECT_EQ(r.screen->cursor_end, r.screen_before->cursor_end);
}

std::string test_name(const testing::TestParamInfo<std::string>& info) { return test::scenario_test_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Suite, FreeDosScenario, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)), test_name);

}  // namespace
