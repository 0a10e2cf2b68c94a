// The scenario suite on the modelled PC: whole runs of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/support/scenario.h"
#include "tests/support/stage.h"

using test::Scenario;

namespace {

// The parameter is a scenario file's path, so each file becomes a test of its own.
class ScenarioOnModel : public testing::TestWithParam<std::string> {};

// Escapes bytes outside 20h to 7Eh so that a mismatch shows on one line: CR as \r, LF as \n,
// others in hex, 9Ch as \x9C. The loop takes unsigned char because a negative char would index the
// digits wrongly.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c >= 0x7F) out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
        else out += char(c);
    }
    return out;
}

}  // namespace

TEST_P(ScenarioOnModel, Runs) {
    Scenario s = test::load_scenario(GetParam());
    if (!s.runs_on("model")) GTEST_SKIP() << "not staged on the modelled PC";
    SCOPED_TRACE(s.name + ": " + s.title);

    virt::Machine m;
    test::stage(m, s);
    int code = m.run([] { program_entry(); });

    EXPECT_EQ(code, s.exit_code);
    if (s.screen) {
        // Rows past the scenario's list are wanted empty, so leftover text below it fails too.
        for (int row = 1; row <= m.rows(); ++row) {
            std::string want = row <= int(s.screen->size()) ? (*s.screen)[size_t(row - 1)] : "";
            EXPECT_TRUE(test::matches_with_segment(want, m.row_text(row)))
                << "row " << row << "\n  want: " << want << "\n  got:  " << m.row_text(row);
        }
    }
    if (s.cursor) {
        // The machine counts rows and columns from 0, the scenario from 1.
        EXPECT_EQ(m.cursor_row() + 1, s.cursor->first);
        EXPECT_EQ(m.cursor_col() + 1, s.cursor->second);
    }
    if (s.output) {
        EXPECT_TRUE(test::matches_with_segment(*s.output, m.stdout_bytes))
            << "want: " << printable(*s.output) << "\ngot:  " << printable(m.stdout_bytes);
    }
    for (const test::ExpectedFile& e : s.expected_files) {
        std::optional<std::vector<uint8_t>> bytes = test::file_bytes(m, e.name);
        if (e.folder) {
            EXPECT_TRUE(m.disk.is_folder(e.name)) << e.name;
            continue;
        }
        if (e.absent) {
            EXPECT_FALSE(test::exists(m, e.name)) << e.name;
            continue;
        }
        // ASSERT leaves the test body on failure: the lines below dereference bytes, and equal
        // sizes keep the index in range for both.
        ASSERT_TRUE(bytes) << e.name << " is missing";
        std::vector<uint8_t> want = s.expected_bytes(e);
        ASSERT_EQ(bytes->size(), want.size()) << e.name;
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ((*bytes)[i], want[i]) << e.name << " differs at byte " << i;
    }
    // Whatever the path, DOS gets its vectors and break flag back.
    EXPECT_EQ(m.break_flag, 1);
    // A refused start, as under DOS 2.5, leaves the vectors out of the comparison; 2.10 is the
    // first DOS 2 to be checked.
    if (m.dos_major >= 2 && !(m.dos_major == 2 && m.dos_minor < 10)) {
        for (uint8_t v : {0x00, 0x04, 0x23, 0x24}) {
            EXPECT_EQ(m.vector(v).segment, m.dos_vector(v).segment);
            EXPECT_EQ(m.vector(v).offset, m.dos_vector(v).offset);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, ScenarioOnModel, testing::ValuesIn(test::scenario_paths(SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest names take only letters, digits and underscores, so
                             // a-b.txt runs as a_b. Names must also differ: a second file a_b.txt
                             // would clash with it.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!isalnum(uint8_t(c))) c = '_';
                             return name;
                         });
