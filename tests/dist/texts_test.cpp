// The texts of the DOS release archive as DOS shows them: the package
// description, FILE_ID.DIZ, the manual and the licence.
#include <gtest/gtest.h>

#include <regex>

#include "base/run_error.h"
#include "platform/native/cp437.h"
#include "tests/dist/dist_files.h"
#include "version.h"

namespace {

// The lines of a text that must end every line with CR LF; a bare CR or LF
// fails the test.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t cr = text.find("\r\n", start);
        EXPECT_NE(cr, std::string::npos) << "the last line has no CR LF";
        if (cr == std::string::npos) cr = text.size();
        std::string line = text.substr(start, cr - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in: " << line;
        lines.push_back(line);
        start = cr + 2;
    }
    return lines;
}

std::string from_cp437(const std::string& dos) {
    std::string out;
    for (unsigned char c : dos) {
        if (c < 0x80) out += char(c);
        else out += host::cp437_glyph(c);
    }
    return out;
}

std::string with_lf(const std::string& crlf) { return std::regex_replace(crlf, std::regex("\r\n"), "\n"); }

std::string source(const std::string& relative) {
    std::string s = test::read_file(std::string(SOURCE_DIR) + "/" + relative);
    return std::regex_replace(s, std::regex("@VERSION@"), filtmend_version);
}

bool printable_ascii(const std::string& line) {
    for (unsigned char c : line)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool has_line(const std::vector<std::string>& lines, const std::string& s) {
    for (const std::string& l : lines)
        if (l.find(s) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(Lsm, HasEveryFieldFreeDosReadsBetweenBegin3AndEnd) {
    std::vector<std::string> lines = crlf_lines(test::zip_entry("APPINFO/FILTMEND.LSM"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::map<std::string, std::string> fields;
    std::regex field("([A-Za-z-]+):[ ]+(\\S.*)");
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::smatch m;
        EXPECT_TRUE(printable_ascii(lines[i])) << lines[i];
        ASSERT_TRUE(std::regex_match(lines[i], m, field)) << "not a field: " << lines[i];
        EXPECT_TRUE(fields.emplace(m[1], m[2]).second) << "twice: " << m[1];
    }
    for (const char* name : {"Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                             "Maintained-by", "Platforms", "Copying-policy"})
        EXPECT_TRUE(fields.count(name)) << name << " is missing";
    EXPECT_EQ(fields["Title"], "FILTMEND");
    EXPECT_EQ(fields["Version"], filtmend_version);
    EXPECT_EQ(fields["Platforms"], "DOS");
    EXPECT_EQ(fields["Copying-policy"], "MIT");
    EXPECT_TRUE(std::regex_match(fields["Entered-date"], std::regex("20[2-9][0-9]-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])")))
        << fields["Entered-date"];
}

TEST(FileIdDiz, IsAtMostTenLinesOfFortyFivePlainAsciiCharacters) {
    std::vector<std::string> lines = crlf_lines(test::zip_entry("FILE_ID.DIZ"));
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 10u);
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 45u) << l;
        EXPECT_TRUE(printable_ascii(l)) << l;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("FILTMEND " + std::string(filtmend_version), 0), 0u) << lines[0];
}

TEST(Manual, IsCp437WithCrLfAndLinesThatFitTheScreen) {
    std::string dos = test::zip_entry("DOC/FILTMEND/FILTMEND.TXT");
    std::vector<std::string> lines = crlf_lines(dos);
    EXPECT_GT(lines.size(), 50u);
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 78u) << l;  // one byte a character
        for (unsigned char c : l) EXPECT_GE(c, 0x20) << "control byte in: " << l;
        EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
    }
    // Every character went over: read as CP437 it is the source again.
    EXPECT_EQ(from_cp437(with_lf(dos)), source("docs/dos/FILTMEND.TXT"));
    EXPECT_NE(dos.find(char(0xCD)), std::string::npos);  // the title's double line, as CP437
    EXPECT_EQ(lines[0], "FILTMEND " + std::string(filtmend_version) + " - user's manual");
}

TEST(Manual, ListsEveryMessageTheProgramCanShow) {
    std::vector<std::string> lines = crlf_lines(test::zip_entry("DOC/FILTMEND/FILTMEND.TXT"));
    // The run time's own: the error texts and the messages of the frame.
    int found = 0;
    for (uint32_t number = 0; number <= 0xFFFF; ++number) {
        TextView t;
        if (!message_text(uint16_t(number), t)) continue;
        std::string text(reinterpret_cast<const char*>(t.data), t.length);
        ++found;
        if (text.front() == ' ' || text.back() == ' ') continue;  // pieces of the report line
        EXPECT_TRUE(has_line(lines, text)) << "not in the manual: " << text;
    }
    EXPECT_GT(found, 30);
    EXPECT_TRUE(has_line(lines, " in module FILTMEND at address "));
    // The DOS machine's refusals before the program starts.
    std::string crt0 = test::read_file(std::string(SOURCE_DIR) + "/platform/dos/crt0.S");
    std::regex refusal(R"(\.ascii +"\\r\\n(.*)\\r\\n\$")");
    int refusals = 0;
    for (std::sregex_iterator i(crt0.begin(), crt0.end(), refusal), end; i != end; ++i, ++refusals)
        EXPECT_TRUE(has_line(lines, (*i)[1])) << "not in the manual: " << (*i)[1];
    EXPECT_GE(refusals, 2);
    // The dialogue's.
    for (const char* text : {"You should have saved QBASIC.EXE, possibly as QBASIC.SAV.",
                             "If you have, press Y and enter to continue, any other key to abort.",
                             "Do you wish to continue? ", "The patch was successful, QBASIC.EXE was changed.",
                             "QBASIC.EXE did not contain the expected *. TXT in the right place.",
                             "QBASIC.EXE must be from DOS 6.0 and should be 194,309 bytes long.",
                             "The effort was aborted, no change was made."})
        EXPECT_TRUE(has_line(lines, text)) << "not in the manual: " << text;
}

TEST(Licence, IsTheProjectsLicenceWithCrLf) {
    std::string dos = test::zip_entry("DOC/FILTMEND/LICENSE.TXT");
    crlf_lines(dos);
    EXPECT_EQ(with_lf(dos), test::read_file(std::string(SOURCE_DIR) + "/LICENSE"));
    EXPECT_NE(dos.find("MIT License"), std::string::npos);
}
