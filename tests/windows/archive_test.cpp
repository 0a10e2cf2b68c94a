// The Windows release archive as `make windows-zip` builds it: its entries,
// its texts with CR LF, and both its programs running under Wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/host/native.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and gives back what it writes to standard output, byte for byte, so binary
// data with zero bytes survives. A pipe that cannot be opened gives an empty string. The exit
// status is not passed on, so callers judge by the output.
std::string command_output(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// With -p unzip writes only the entry's bytes, with no names or messages between them.
std::string entry(const std::string& name) {
    return command_output("unzip -p '" WINDOWS_ZIP "' '" + name + "'");
}

}  // namespace

TEST(WindowsArchive, HoldsTheProgramItsManualAndTheLicence) {
    ASSERT_TRUE(fs::exists(WINDOWS_ZIP)) << "make windows-zip makes " << WINDOWS_ZIP;
    EXPECT_EQ(command_output("unzip -Z1 '" WINDOWS_ZIP "'"),
              "filtmend.exe\n32-bit/filtmend.exe\nFILTMEND.TXT\nLICENSE.TXT\n");
    EXPECT_TRUE(entry("filtmend.exe") == native::read_file(FILTMEND_EXE)) << "not the 64-bit build's filtmend.exe";
    EXPECT_TRUE(entry("32-bit/filtmend.exe") == native::read_file(FILTMEND_I686_EXE))
        << "not the 32-bit build's filtmend.exe";
}

// Plain ASCII with CR LF: `type` in a console shows it right at any code
// page (UTF-8 shows as "ΓòÉ" at code page 437, the box characters of
// code page 437 as "Í" in Notepad), and so does Notepad.
TEST(WindowsArchive, TheTextsAreAsciiWithWindowsLineEndsAndTheVersion) {
    for (const char* name : {"FILTMEND.TXT", "LICENSE.TXT"}) {
        SCOPED_TRACE(name);
        std::string text = entry(name);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.ends_with("\r\n"));
        for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            ASSERT_EQ(text[i - 1], '\r') << "a bare LF at byte " << i;
        for (size_t i = 0; i < text.size(); ++i)
            ASSERT_LT(uint8_t(text[i]), 0x80) << "a byte outside ASCII at byte " << i;
        EXPECT_EQ(text.find("@VERSION@"), std::string::npos);
    }
    EXPECT_TRUE(entry("FILTMEND.TXT").starts_with(std::string("filtmend.exe ") + filtmend_version + " - "));
}

// `type FILTMEND.TXT` in Wine's cmd at code page 437, in a console of its
// own (a tmux pane tall enough for the whole text): every line as written.
TEST(WindowsArchive, ItsManualReadsAsWrittenWithTypeInTheConsole) {
    native::TempFolder temp;
    fs::path folder = temp.path() / "c", control = temp.path() / "control";
    fs::create_directory(folder);
    fs::create_directory(control);
    std::string manual = entry("FILTMEND.TXT");
    native::write_file(folder / "FILTMEND.TXT", manual);
    std::vector<std::string> lines;
    std::istringstream in(manual);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
    }
    ASSERT_GT(lines.size(), 100u);
    native::TmuxPane::Launch launch;
    launch.folder = folder;
    launch.rows = int(lines.size()) + 10;
    launch.command = std::string("'") + WINE_RUN + "' cmd /c 'chcp 437 >nul & type FILTMEND.TXT'";
    native::TmuxPane pane(control, launch);
    ASSERT_TRUE(pane.wait_for_end()) << pane.screen_text();
    EXPECT_EQ(pane.exit_code(), 0);
    std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(rows[i], lines[i]) << "line " << i + 1;
}

// What a Windows user needs to know, in the manual beside the program.
TEST(WindowsArchive, TheManualSaysWhatHoldsOnWindows) {
    std::string manual = entry("FILTMEND.TXT");
    for (const char* fact :
         {"filtmend /?", "with LF alone", "byte-order\r\nmark", "the PC's 40-column screen",
          "filtmend does not wait for the key", "on 32-bit\r\n    Windows use the filtmend.exe in the folder 32-bit",
          "32-bit\\filtmend.exe", "Windows 7 or later"})
        EXPECT_NE(manual.find(fact), std::string::npos) << fact;
    for (const char* posix : {"terminal", "directory", "spellings"})
        EXPECT_EQ(manual.find(posix), std::string::npos) << posix;
}

TEST(WindowsArchive, ItsProgramsRunFromTheUnzippedFolder) {
    native::TempFolder temp;
    ASSERT_EQ(std::system(("unzip -q '" WINDOWS_ZIP "' -d '" + temp.path().string() + "'").c_str()), 0);
    for (const char* program : {"filtmend.exe", "32-bit/filtmend.exe"}) {
        SCOPED_TRACE(program);
        native::Finished f =
            native::run_detached({WINE_RUN, (temp.path() / program).string(), "--version"}, temp.path(), -1);
        EXPECT_EQ(f.exit_code, 0);
        EXPECT_EQ(f.output, std::string("filtmend ") + filtmend_version + "\r\n");
    }
}
