// The Windows release archive as `make windows-zip` builds it: its entries,
// its texts with CR LF, and both its programs running under Wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/host/native.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

std::string command_output(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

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

TEST(WindowsArchive, TheTextsHaveWindowsLineEndsAndTheVersion) {
    for (const char* name : {"FILTMEND.TXT", "LICENSE.TXT"}) {
        SCOPED_TRACE(name);
        std::string text = entry(name);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.ends_with("\r\n"));
        for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            ASSERT_EQ(text[i - 1], '\r') << "a bare LF at byte " << i;
        EXPECT_EQ(text.find("@VERSION@"), std::string::npos);
    }
    EXPECT_TRUE(entry("FILTMEND.TXT").starts_with(std::string("filtmend.exe ") + filtmend_version + " - "));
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
