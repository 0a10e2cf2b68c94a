// The scenario suite on the modelled PC: whole runs of the program.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"
#include "tests/support/stage.h"
#include "tests/support/staging.h"

using test::Scenario;

namespace {

class ScenarioOnModel : public testing::TestWithParam<std::string> {};

test::Outcome outcome_of(virt::Machine& m, int exit_code) {
    test::Outcome o;
    o.exit_code = exit_code;
    for (int row = 1; row <= m.rows(); ++row) o.rows.push_back(m.row_text(row));
    o.cursor = {m.cursor_row() + 1, m.cursor_col() + 1};
    o.output = m.stdout_bytes;
    char segment[8];
    std::snprintf(segment, sizeof segment, "%04X", unsigned(m.psp_segment + 0x10));
    o.load_segment = segment;
    // What the next program would read through DOS, as PENDING reads it.
    o.input_left.emplace();
    for (int n = 0; n < 64; ++n) {
        pc::Regs r{};
        r.ah = 0x06;
        r.dl = 0xFF;
        virt::dos_console_service(m, r);
        if (r.flags & pc::zero_flag) break;
        *o.input_left += char(r.al);
    }
    o.file = [&m](const std::string& name) {
        if (m.disk.is_folder(name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::vector<uint8_t>> bytes = test::file_bytes(m, name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, *bytes};
    };
    return o;
}

// Plays the scenario on a fresh modelled PC and checks what it must give.
void play(const Scenario& s) {
    virt::Machine m;
    test::stage(m, s);
    int code = m.run([] { program_entry(); });
    test::check_outcome(s, outcome_of(m, code));

    // Whatever the path, DOS gets its vectors and break flag back.
    EXPECT_EQ(m.break_flag, 1);
    if (m.dos_major >= 2 && !(m.dos_major == 2 && m.dos_minor < 10)) {
        for (uint8_t v : {0x00, 0x04, 0x23, 0x24}) {
            EXPECT_EQ(m.vector(v).segment, m.dos_vector(v).segment);
            EXPECT_EQ(m.vector(v).offset, m.dos_vector(v).offset);
        }
    }
}

Scenario load(const std::string& name) { return test::load_scenario(std::string(SCENARIO_DIR) + "/" + name + ".scn"); }

// The runs before: one for each way a run can end.
struct Ending {
    const char* name;
    Scenario scenario;
};

std::vector<Ending> endings() {
    // The keys run out at the prompt of a kernel that looks for breaks:
    // the wait for a key is left by the machine, not by the program.
    Scenario out_of_keys = load("kernel-ctrl-break-at-prompt");
    out_of_keys.keys = {virt::ascii_key_word('a')};
    out_of_keys.keys_later.clear();
    return {{"KeysRunOut", out_of_keys},
            {"FatalReport", load("missing-file")},
            {"Break", load("break-at-prompt")},
            {"CriticalError", load("not-ready")}};
}

}  // namespace

TEST_P(ScenarioOnModel, PlaysAsTheSuiteSays) {
    Scenario s = test::load_scenario(GetParam());
    SCOPED_TRACE(s.name + ": " + s.title);
    play(s);
}

// A run in the same process after another behaves as on a fresh one,
// however the one before ended: the fuzzer and the differential runs play
// many programs in one process.
TEST_P(ScenarioOnModel, RunsAsFreshAfterEachEnding) {
    Scenario s = test::load_scenario(GetParam());
    for (const Ending& before : endings()) {
        SCOPED_TRACE(std::string("after a run that ended: ") + before.name);
        virt::Machine first;
        test::stage(first, before.scenario);
        try {
            first.run([] { program_entry(); });
        } catch (const virt::KeyboardExhausted&) {
        }
        SCOPED_TRACE(s.name + ": " + s.title);
        play(s);
    }
}

std::string cannot_stage(const Scenario& s) {
    if (!s.runs_on("model")) return "not staged on the modelled PC";
    return test::cannot_stage(test::Stage::model, s);
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioOnModel, testing::ValuesIn(test::stageable_scenario_paths(SCENARIO_DIR, cannot_stage)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return test::scenario_test_name(info.param);
                         });

// Started on display page 1, the whole run stays there: the clear, the
// text and the cursor, for the prompt, a report and the end; page 0 keeps
// what it held.
TEST(ScenarioOnPage1, TheRunUsesOnlyThePageItStartedOn) {
    for (const char* name : {"answer-upper-n", "missing-file", "break-at-prompt", "answer-upper-y"}) {
        SCOPED_TRACE(name);
        Scenario s = test::load_scenario(std::string(SCENARIO_DIR) + "/" + name + ".scn");
        virt::Machine m;
        test::stage(m, s);
        for (int row = 1; row <= m.rows(); ++row) m.set_cursor(uint8_t(row - 1), 0), m.teletype('Z');
        const std::vector<uint16_t> page0 = m.screen_cells();
        const uint16_t page0_cursor = m.bda16(bios_data::cursor_position(0));
        pc::Regs r{};
        r.ah = 0x05;
        r.al = 1;
        virt::video_service(m, r);
        ASSERT_EQ(m.active_page(), 1);
        m.set_cursor(20, 7);

        int code = m.run([] { program_entry(); });
        test::check_outcome(s, outcome_of(m, code));
        EXPECT_EQ(m.active_page(), 1);
        EXPECT_EQ(m.hardware_cursor, m.bda16(bios_data::cursor_position(1)));
        r = {};
        r.ah = 0x05;
        r.al = 0;
        virt::video_service(m, r);
        EXPECT_EQ(m.screen_cells(), page0);
        EXPECT_EQ(m.bda16(bios_data::cursor_position(0)), page0_cursor);
    }
}

// The scenario writer beside the reader: what it writes reads back as the
// scenario it was, for every scenario of the suite and for keys and bytes
// of every kind, so that a runner or the differential runs can write a
// scenario to keep.
TEST(ScenarioText, EverySuiteScenarioReadsBackAsWritten) {
    for (const std::string& path : test::scenario_paths(SCENARIO_DIR)) {
        const Scenario s = test::load_scenario(path);
        const std::string text = test::scenario_text(s);
        EXPECT_TRUE(test::parse_scenario(s.name, text) == s) << path << " written as:\n" << text;
    }
}

TEST(ScenarioText, KeysAndBytesOfEveryKindReadBack) {
    Scenario s;
    s.name = "every-kind";
    s.title = "  blanks kept, a colon: too ";
    s.arguments = " /? ";
    s.runners = {"model"};
    s.dos_major = 3;
    s.dos_minor = 0;
    s.display = test::Display{"ega", 3, 43};
    s.files = {{"QBASIC.EXE", 187520, true, false, {{187504, "*.TXT"}, {0, std::string("\0\xFF\\", 3)}}},
               {"SUB", 0, false, true, {}}};
    for (uint32_t w = 0; w < 0x10000; w += 0x0101) s.keys.push_back(uint16_t(w));
    s.keys.push_back(0x1C0D);
    s.keys.push_back(0x3920);
    s.keys.push_back(0x2B3C);  // '<', which a name would start with
    s.unicode_keys = {{s.keys.size(), 0x1F600}};
    s.keys.push_back(0x00FD);
    s.keys_later = {0x0000, 0x011B, 0x2E03, 0x1579};
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) all_bytes += char(b);
    s.stdin_bytes = all_bytes;
    s.device_sends = "ab\r\n";
    s.stdin_device = "AUX silent";
    s.stdout_redirected = true;
    s.faults = {"critical-at-write 2", "write-protected-floppy"};
    s.kernel = {"buffers", "breaks"};
    s.disk = "hard-disk";
    s.current_folder = "DOS\\BIN";
    s.redirected_drive = 'D';
    s.hold_at = 0x3E;
    s.steps = {{test::Step::wait_screen, "Do you wish to continue?", {}}, {test::Step::wait_held, {}, {}},
               {test::Step::press, {}, {0x0000, 0x1C0D}}, {test::Step::eject, {}, {}}};
    s.known_fault = "why";
    s.critical = {{0x3801, 0x000C}};
    s.exit_code = 1;
    s.screen = std::vector<std::string>{"", "Do you wish to continue? Y", "|bar|"};
    s.cursor = {{5, 1}};
    s.output = "line\r\n\\x41 \x1B[0m";
    s.input_left = std::string("\0\x3B", 2);
    s.expected_files = {{"QBASIC.EXE", false, false, false, 187520, {{187504, std::string("*.*\0\0", 5)}}},
                        {"A.TXT", true, false, false, 0, {}}, {"B", false, true, false, 0, {}}, {"SUB", false, false, true, 0, {}}};
    const std::string text = test::scenario_text(s);
    const Scenario back = test::parse_scenario(s.name, text);
    EXPECT_TRUE(back == s) << text;
    EXPECT_EQ(back.keys, s.keys);
    EXPECT_EQ(back.stdin_bytes, s.stdin_bytes);
    EXPECT_EQ(back.output, s.output);
    EXPECT_EQ(back.screen, s.screen);
}
