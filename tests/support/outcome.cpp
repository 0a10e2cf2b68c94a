/*
 * Compares what a run left with what its scenario expects and reports each difference through
 * GoogleTest. An expectation that the scenario leaves unset is not checked. Text that may name the
 * load segment goes through matches_with_segment, in the check itself and in screen_as_expected,
 * which asks the screen's part of the question without reporting a failure.
 */
#include "tests/support/outcome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace test {

namespace {

void check_file(const Scenario& s, const ExpectedFile& e, const FileSeen& seen) {
    if (e.folder) {
        EXPECT_EQ(seen.kind, FileSeen::folder) << e.name << " is no longer a folder";
        return;
    }
    if (e.absent) {
        EXPECT_EQ(seen.kind, FileSeen::absent) << e.name;
        return;
    }
    // An ASSERT leaves check_file only, so check_outcome still goes on to the next expected file.
    ASSERT_EQ(seen.kind, FileSeen::file) << e.name << " is missing";
    std::vector<uint8_t> want = s.expected_bytes(e);
    // The sizes must agree before the loop, which indexes both by the wanted size. The loop stops
    // at the first differing byte.
    ASSERT_EQ(seen.bytes.size(), want.size()) << e.name;
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(seen.bytes[i], want[i]) << e.name << " differs at byte " << i;
}

}  // namespace

void check_outcome(const Scenario& s, const Outcome& o) {
    EXPECT_EQ(o.exit_code, s.exit_code) << o.log;
    if (s.screen) {
        for (size_t row = 1; row <= o.rows.size(); ++row) {
            // Rows past the scenario's last one must be blank.
            std::string want = row <= s.screen->size() ? (*s.screen)[row - 1] : "";
            EXPECT_TRUE(matches_with_segment(want, o.rows[row - 1], o.load_segment))
                << "row " << row << "\n  want: " << want << "\n  got:  " << o.rows[row - 1];
        }
    }
    if (s.cursor) {
        EXPECT_EQ(o.cursor.first, s.cursor->first) << "cursor row";
        EXPECT_EQ(o.cursor.second, s.cursor->second) << "cursor column";
    }
    if (s.output) {
        EXPECT_TRUE(matches_with_segment(*s.output, o.output, o.load_segment))
            << "want: " << printable(*s.output) << "\ngot:  " << printable(o.output);
    }
    if (s.input_left && o.input_left) {
        EXPECT_EQ(printable(*o.input_left), printable(*s.input_left)) << "console input left for the next program";
    }
    // o.file must be set once a scenario names files: calling an empty std::function throws.
    for (const ExpectedFile& e : s.expected_files) check_file(s, e, o.file(e.name));
}

bool screen_as_expected(const Scenario& s, const std::vector<std::string>& rows, std::pair<int, int> cursor) {
    // No load segment is given here, so SSSS in a row matches four hex digits of any value.
    if (s.cursor && cursor != *s.cursor) return false;
    if (!s.screen) return true;
    for (size_t row = 1; row <= rows.size(); ++row)
        if (!matches_with_segment(row <= s.screen->size() ? (*s.screen)[row - 1] : "", rows[row - 1])) return false;
    return true;
}

std::string printable(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes from 80h up positive, as the hex index needs: 9Bh becomes \x9B.
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c >= 0x7F) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else out += char(c);
    }
    return out;
}

std::string scenario_test_name(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    // GoogleTest wants names without punctuation: "a/disk-full.scn" becomes "disk_full".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace test
