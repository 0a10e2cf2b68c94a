// The texts of the DOS release archive as DOS shows them: the package
// description, FILE_ID.DIZ, the manual and the licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "base/run_error.h"
#include "platform/native/cp437.h"
#include "tests/dist/dist_files.h"
#include "tests/support/scenario.h"
#include "version.h"

namespace {

// The lines of a text that must end every line with CR LF; a bare CR or LF
// fails the test.
std::vector<std::string> crlf_lines(const std::string& text) {
    // Each line is taken up to the next CR LF, which is left out; an empty text gives no lines.
    // The checks are EXPECTs, so a faulty text is still split to its end and the caller can go on.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t cr = text.find("\r\n", start);
        EXPECT_NE(cr, std::string::npos) << "the last line has no CR LF";
        if (cr == std::string::npos) cr = text.size();
        std::string line = text.substr(start, cr - start);
        // The search took the first pair, so a CR or LF inside the line stands alone.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in: " << line;
        lines.push_back(line);
        start = cr + 2;
    }
    return lines;
}

std::string from_cp437(const std::string& dos) {
    std::string out;
    // unsigned char matters: as a signed char 0xCD would be negative, pass for ASCII and skip the
    // glyph table.
    for (unsigned char c : dos) {
        if (c < 0x80) out += char(c);
        else out += native::cp437_glyph(c);
    }
    return out;
}

// Only whole pairs are replaced; a lone CR stays and makes a comparison with the source fail.
std::string with_lf(const std::string& crlf) { return std::regex_replace(crlf, std::regex("\r\n"), "\n"); }

std::string source(const std::string& relative) {
    // The archive's texts carry the version number where the source has @VERSION@, so it is filled
    // in before the two are compared.
    std::string s = test::read_file(std::string(SOURCE_DIR) + "/" + relative);
    return std::regex_replace(s, std::regex("@VERSION@"), filtmend_version);
}

bool printable_ascii(const std::string& line) {
    // Tabs and other control characters fail, and so does every byte from 0x7F up; an empty line
    // passes.
    for (unsigned char c : line)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Looks for s anywhere within a line, so the manual's indent does not matter, but a text that is
// wrapped over two lines is not found.
bool has_line(const std::vector<std::string>& lines, const std::string& s) {
    for (const std::string& l : lines)
        if (l.find(s) != std::string::npos) return true;
    return false;
}

test::Scenario scenario(const std::string& name) { return test::load_scenario(std::string(SCENARIO_DIR) + "/" + name + ".scn"); }

}  // namespace

TEST(Lsm, HasEveryFieldFreeDosReadsBetweenBegin3AndEnd) {
    std::vector<std::string> lines = crlf_lines(test::zip_entry("APPINFO/FILTMEND.LSM"));
    // Must stop the test: front and back on an empty list are undefined.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::map<std::string, std::string> fields;
    // A name of letters and hyphens, a colon, at least one blank and a value that starts with
    // something else: a field left empty does not match.
    std::regex field("([A-Za-z-]+):[ ]+(\\S.*)");
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::smatch m;
        EXPECT_TRUE(printable_ascii(lines[i])) << lines[i];
        ASSERT_TRUE(std::regex_match(lines[i], m, field)) << "not a field: " << lines[i];
        // emplace keeps the first value and gives false for a name that is there already.
        EXPECT_TRUE(fields.emplace(m[1], m[2]).second) << "twice: " << m[1];
    }
    // Asked with count before the lookups below, because operator[] would add a missing name with
    // an empty value.
    for (const char* name : {"Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                             "Maintained-by", "Platforms", "Copying-policy"})
        EXPECT_TRUE(fields.count(name)) << name << " is missing";
    EXPECT_EQ(fields["Title"], "FILTMEND");
    EXPECT_EQ(fields["Version"], filtmend_version);
    EXPECT_EQ(fields["Platforms"], "DOS");
    EXPECT_EQ(fields["Copying-policy"], "MIT");
    // Checks the shape of year, month and day and the ranges 01 to 12 and 01 to 31, not the length
    // of the month.
    EXPECT_TRUE(std::regex_match(fields["Entered-date"], std::regex("[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])")))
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
    // Without this the lookup of lines[0] would run past an empty list; the EXPECT above does not
    // stop the test.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("FILTMEND " + std::string(filtmend_version), 0), 0u) << lines[0];
}

TEST(Manual, IsCp437WithCrLfAndLinesThatFitTheScreen) {
    std::string dos = test::zip_entry("DOC/FILTMEND/FILTMEND.TXT");
    std::vector<std::string> lines = crlf_lines(dos);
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
    std::set<uint16_t> found;
    // Wider than the number itself: a 16-bit counter would wrap to 0 after 0xFFFF and never end
    // the loop.
    for (uint32_t number = 0; number <= 0xFFFF; ++number) {
        TextView t;
        if (!message_text(uint16_t(number), t)) continue;
        std::string text(reinterpret_cast<const char*>(t.data), t.length);
        found.insert(uint16_t(number));
        if (text.front() == ' ' || text.back() == ' ') continue;  // pieces of the report line
        EXPECT_TRUE(has_line(lines, text)) << "not in the manual: " << text;
    }
    // The walk met the error texts and the frame's messages alike.
    for (uint16_t number : {uint16_t(error_illegal_function_call), uint16_t(error_file_not_found),
                            uint16_t(error_path_not_found), uint16_t(error_unprintable),
                            uint16_t(message_redo_from_start), uint16_t(message_break),
                            uint16_t(message_requires_dos_2_10)})
        EXPECT_TRUE(found.count(number)) << "no text for message " << number;
    EXPECT_TRUE(has_line(lines, " in module FILTMEND at address "));
    // The DOS machine's refusals before the program starts, as the
    // archive's FILTMEND.COM holds them: DOS strings (ended by '$') that
    // stand on a line of their own.
    std::string program = test::zip_entry("BIN/FILTMEND.COM");
    std::vector<std::string> refusals;
    // A candidate runs from one CR LF to the next CR LF followed by $. One with code or a further
    // line break in it is not printable, and the search tries the next CR LF. For CR LF No CR LF $
    // at offset 0, end is 4, the text is the two bytes from 2, and at becomes 5, so the closing CR
    // LF does not open another candidate.
    for (size_t at = program.find("\r\n"); at != std::string::npos; at = program.find("\r\n", at + 2)) {
        size_t end = program.find("\r\n$", at + 2);
        if (end == std::string::npos) break;
        std::string text = program.substr(at + 2, end - at - 2);
        if (text.empty() || !printable_ascii(text)) continue;
        refusals.push_back(text);
        at = end + 1;
    }
    // With no refusal found the loop below would check nothing and pass.
    EXPECT_FALSE(refusals.empty()) << "no refusal found in FILTMEND.COM";
    for (const std::string& text : refusals) EXPECT_TRUE(has_line(lines, text)) << "not in the manual: " << text;
    // The dialogue's, as the scenarios of a patch, a refusal and a report
    // show it (the typed answer after the question left out).
    size_t dialogue = 0;
    for (const char* name : {"answer-upper-y", "no-pattern", "missing-file"}) {
        const test::Scenario shown = scenario(name);
        // These three scenarios must have a screen expectation, as it is read without a test.
        for (std::string row : *shown.screen) {
            if (row.empty() || row.find(" in module ") != std::string::npos) continue;
            // Keeps the question mark and one blank: Ready? Y becomes Ready? with its blank.
            if (size_t question = row.find("? "); question != std::string::npos) row.resize(question + 2);
            ++dialogue;
            EXPECT_TRUE(has_line(lines, row)) << "not in the manual: " << row;
        }
    }
    // Counts rows, not different texts; guards against scenarios whose screens have gone nearly
    // empty.
    EXPECT_GE(dialogue, 7u) << "the scenarios no longer show the whole dialogue";
}

namespace {

// The manual's entries: one or more message lines indented by two blanks,
// then the paragraph indented by six that tells when they appear and what
// to do. Gives the paragraph, joined into one line, of the entry that
// holds the message as a line of its own; empty when there is none.
std::string entry_paragraph(const std::vector<std::string>& lines, const std::string& message) {
    // Exactly two blanks: the third character must not be one, so a paragraph line is not taken
    // for a message.
    auto is_message_line = [](const std::string& l) { return l.size() > 2 && l.compare(0, 2, "  ") == 0 && l[2] != ' '; };
    auto is_paragraph_line = [](const std::string& l) { return l.size() > 6 && l.compare(0, 6, "      ") == 0 && l[6] != ' '; };
    for (size_t i = 0; i < lines.size(); ++i) {
        // The whole line must match, and the first match decides, even when no paragraph follows
        // it.
        if (lines[i] != "  " + message) continue;
        // Messages stacked in one entry share a paragraph: from the matching line j passes over
        // the rest of them, then the collecting starts. Six blanks and "When the", then six blanks
        // and "disk", give "When the disk".
        size_t j = i;
        while (j < lines.size() && is_message_line(lines[j])) ++j;
        std::string paragraph;
        for (; j < lines.size() && is_paragraph_line(lines[j]); ++j) paragraph += (paragraph.empty() ? "" : " ") + lines[j].substr(6);
        return paragraph;
    }
    return {};
}


bool shows(const test::Scenario& s, const std::string& text) {
    // Standard output and screen are both tried; a text that runs over from one row into the next
    // is not found.
    if (s.output && s.output->find(text) != std::string::npos) return true;
    if (!s.screen) return false;
    for (const std::string& row : *s.screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

bool has_fault(const test::Scenario& s, const std::string& fault) {
    return std::find(s.faults.begin(), s.faults.end(), fault) != s.faults.end();
}

// The five bytes at the record's start, as the set-up leaves them.
std::string pattern_bytes(const test::Scenario& s) {
    const test::ScenarioFile* f = s.file("QBASIC.EXE");
    if (!f || f->folder) return {};
    std::vector<uint8_t> b = f->bytes();
    // 187509 is 187504 plus the five bytes. A missing file, a folder or a file one byte too short
    // gives an empty string, which the table below uses as its sign that the bytes are not there.
    if (b.size() < 187509) return {};
    return std::string(b.begin() + 187504, b.begin() + 187509);
}

bool typed(const test::Scenario& s, uint16_t key) { return std::find(s.keys.begin(), s.keys.end(), key) != s.keys.end(); }

// A message, the sentence of the manual that says when it appears, and the
// scenario that shows it, with the set-up that the sentence names.
struct WhenCase {
    const char* message;
    // The paragraph must begin with this; the rest of it is not checked.
    const char* when;
    const char* scenario;
    int exit_code;
    // True when the scenario has the condition that the sentence names, so that a scenario changed
    // later cannot go on vouching for it unnoticed.
    std::function<bool(const test::Scenario&)> set_up;
};

// Follows the error text in a report line; the address after it differs by site and is left out.
const std::string report_tail = " in module FILTMEND at address ";

// Key words in the set-ups: 0x1559 is Y, 0x332C the comma, 0x2E03 Ctrl-C and 0x0000 Ctrl-Break.
// Entries with the same sentence are told apart by their bytes: none at all for size-0, and *.*
// with two zero bytes for second-run, where the length 5 is given because a C string would end at
// the first zero.
const WhenCase when_cases[] = {
    {"The patch was successful, QBASIC.EXE was changed.", "When the five bytes held *.TXT", "answer-upper-y", 0,
     [](const test::Scenario& s) { return pattern_bytes(s) == "*.TXT" && typed(s, 0x1559); }},
    {"QBASIC.EXE did not contain the expected *. TXT in the right place.", "When the five bytes do not hold *.TXT",
     "no-pattern", 1, [](const test::Scenario& s) { return pattern_bytes(s) != "*.TXT" && typed(s, 0x1559); }},
    {"QBASIC.EXE must be from DOS 6.0 and should be 194,309 bytes long.", "When the five bytes do not hold *.TXT",
     "size-0", 1, [](const test::Scenario& s) { return pattern_bytes(s).empty(); }},
    {"The effort was aborted, no change was made.", "When the five bytes do not hold *.TXT", "second-run", 1,
     [](const test::Scenario& s) { return pattern_bytes(s) == std::string("*.*\0\0", 5); }},
    {"Redo from start", "When the line holds more than one answer, for instance Y,N", "redo-then-decline", 0,
     [](const test::Scenario& s) { return typed(s, 0x332C); }},
    {"*Break*", "When you press Ctrl-C or Ctrl-Break while FILTMEND waits for the answer", "break-at-prompt", 1,
     [](const test::Scenario& s) { return typed(s, 0x2E03) && !s.stdin_bytes; }},
    {"Hit any key to return to system", "When you press Ctrl-C or Ctrl-Break", "ctrl-break-at-prompt", 1,
     [](const test::Scenario& s) { return typed(s, 0x0000); }},
    {"Requires DOS 2.10 or later", "When DOS is a version 2.00 to 2.09", "dos-2-05-refused", 1,
     [](const test::Scenario& s) { return s.dos_major == 2 && s.dos_minor < 10; }},
    {"File not found", "When there is no QBASIC.EXE in the current directory", "missing-file", 1,
     [](const test::Scenario& s) { return !s.file("QBASIC.EXE") && !s.expected_files.empty() && s.expected_files[0].absent; }},
    {"Path/File access error", "When QBASIC.EXE cannot be written: it is read-only", "read-only-with-pattern", 1,
     [](const test::Scenario& s) { return s.file("QBASIC.EXE")->read_only && pattern_bytes(s) == "*.TXT"; }},
    {"Permission denied", "When the disk is write-protected", "write-protected", 1,
     [](const test::Scenario& s) { return has_fault(s, "write-protect-at-write"); }},
    {"Disk not ready", "When the drive has no disk or its door is open", "not-ready", 1,
     [](const test::Scenario& s) { return has_fault(s, "not-ready-at-write"); }},
    {"Disk-media error", "When DOS does not know the disk's format", "media-error-at-write", 1,
     [](const test::Scenario& s) { return has_fault(s, "critical-at-write 07"); }},
    {"Device I/O error", "When DOS could not read or write the disk (a bad sector", "crc-error-at-write", 1,
     [](const test::Scenario& s) { return has_fault(s, "critical-at-write 04"); }},
    {"Device fault", "When the drive reports a fault at the write", "write-fault-at-write", 1,
     [](const test::Scenario& s) { return has_fault(s, "critical-at-write 0A"); }},
    {"Device timeout", "When the answer is read from a device, such as AUX, that is not ready",
     "stdin-not-ready-device", 1, [](const test::Scenario& s) { return s.stdin_device == "AUX not-ready"; }},
    {"Device unavailable", "When DOS does not know the drive's unit, or cannot tell the current directory",
     "current-directory-fails", 1, [](const test::Scenario& s) { return has_fault(s, "current-directory-fails"); }},
    {"Path not found", "When the current directory is gone by the time QBASIC.EXE is opened",
     "path-not-found-at-open", 1, [](const test::Scenario& s) { return has_fault(s, "path-not-found-at-open"); }},
    {"Disk full", "When QBASIC.EXE is shorter than 187,520 bytes and the disk has no room for it to grow", "disk-full",
     1, [](const test::Scenario& s) { return has_fault(s, "disk-full") && s.file("QBASIC.EXE")->size < 187520; }},
    {"Input past end of file", "When the answer is read from a file, or from NUL, that ends before a line end",
     "stdin-ends-before-enter", 1,
     [](const test::Scenario& s) { return s.stdin_bytes && s.stdin_bytes->find_first_of("\r\n") == std::string::npos; }},
};

// Messages of the run time that the program has no way to reach: the
// manual says so, and no scenario shows one.
const char* const not_expected[] = {
    "Too many files", "Out of memory", "Out of paper", "Out of string space", "String formula too complex",
    "Illegal function call", "Overflow", "Division by zero", "FIELD overflow", "Bad file name or number",
    "Bad file mode", "File already open", "Bad record number", "Unprintable error",
};

}  // namespace

TEST(Manual, SaysWhenEachMessageAppearsAsItsScenarioShows) {
    std::vector<std::string> lines = crlf_lines(test::zip_entry("DOC/FILTMEND/FILTMEND.TXT"));
    for (const WhenCase& c : when_cases) {
        // Names the message in each failure below, as the checks are shared by the whole table.
        SCOPED_TRACE(c.message);
        std::string paragraph = entry_paragraph(lines, c.message);
        EXPECT_EQ(paragraph.rfind(c.when, 0), 0u) << "the manual says: " << paragraph;
        test::Scenario s = scenario(c.scenario);
        // A run-time error shows in the report line.
        TextView t;
        // A text found among numbers 1 to 255 is an error and must be shown with report_tail
        // behind it; its bare words on the screen would not do. Other messages are looked for as
        // they stand.
        bool report = false;
        for (uint16_t n = 1; n <= 255; ++n)
            if (message_text(n, t) && std::string(reinterpret_cast<const char*>(t.data), t.length) == c.message) report = true;
        EXPECT_TRUE(shows(s, report ? c.message + report_tail : std::string(c.message))) << c.scenario << " does not show it";
        EXPECT_EQ(s.exit_code, c.exit_code) << c.scenario;
        EXPECT_TRUE(c.set_up(s)) << c.scenario << " is not set up as the sentence says";
    }
    // The steps that the report's second number names, each as a scenario shows it.
    struct Site {
        const char* site;
        const char* step;
        const char* scenario;
    };
    for (Site site : {Site{"0042", "reading the answer", "stdin-ends-before-enter"},
                      {"0061", "opening QBASIC.EXE", "missing-file"},
                      {"008B", "reading the file", "crc-error-at-read"},
                      {"00CE", "writing the file", "read-only-with-pattern"}}) {
        EXPECT_TRUE(has_line(lines, std::string(site.site) + "  " + site.step)) << site.site;
        // The colon ties the number to the second half of the address.
        EXPECT_TRUE(shows(scenario(site.scenario), std::string(":") + site.site)) << site.scenario;
    }
    // The run time's refusals before the program starts cannot be staged
    // on the emulators; their sentences still say when.
    for (const char* refusal : {"Requires an 80386 or later processor", "Not enough memory"})
        EXPECT_EQ(entry_paragraph(lines, refusal).rfind("When ", 0), 0u) << refusal;

    // Loaded once, as each message below is checked against every scenario.
    std::vector<test::Scenario> suite;
    for (const std::string& path : test::scenario_paths(SCENARIO_DIR)) suite.push_back(test::load_scenario(path));
    for (const char* message : not_expected) {
        EXPECT_EQ(entry_paragraph(lines, message).rfind("These come from the program's run time and are not expected here.", 0), 0u)
            << message;
        // Ruled out in the form of a report line; the bare words may occur.
        for (const test::Scenario& s : suite) EXPECT_FALSE(shows(s, message + report_tail)) << s.name << " shows " << message;
    }
    // Every message the run time can show has its entry.
    for (uint32_t number = 0x1001; number <= 0x10FF; ++number) {
        TextView t;
        if (!message_text(uint16_t(number), t)) continue;
        std::string text(reinterpret_cast<const char*>(t.data), t.length);
        // The comparison is of whole texts: a message added to the run time in this range fails
        // here until it gets a row in when_cases or a place in not_expected.
        bool listed = std::any_of(std::begin(when_cases), std::end(when_cases), [&](const WhenCase& c) { return text == c.message; }) ||
                      std::any_of(std::begin(not_expected), std::end(not_expected), [&](const char* m) { return text == m; });
        EXPECT_TRUE(listed) << "no sentence checked for " << text;
    }
}

TEST(Licence, IsTheProjectsLicenceWithCrLf) {
    std::string dos = test::zip_entry("DOC/FILTMEND/LICENSE.TXT");
    // Called for its checks of the line ends; the lines themselves are not needed.
    crlf_lines(dos);
    EXPECT_EQ(with_lf(dos), test::read_file(std::string(SOURCE_DIR) + "/LICENSE"));
    // Equality alone would also hold for two empty texts.
    EXPECT_NE(dos.find("MIT License"), std::string::npos);
}
