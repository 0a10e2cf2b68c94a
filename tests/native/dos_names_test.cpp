#include "platform/native/dos_names.h"

#include <gtest/gtest.h>

using native::DosPath;

namespace {

// The steps of a path, folders and name joined by '/', or its error code.
std::string split(const std::string& path) {
    DosPath p;
    if (uint16_t e = native::split_dos_path(path, p)) return "error " + std::to_string(e);
    std::string out;
    for (const std::string& f : p.folders) out += f + "/";
    return out + p.name;
}

std::string match(const std::string& dos, std::vector<std::string> host_names) {
    return native::match_host_name(dos, host_names).value_or("(none)");
}

}  // namespace

TEST(DosPaths, SplitIntoFoldersAndName) {
    struct Case {
        std::string path, steps;
    } cases[] = {
        {"C:\\QBASIC.EXE", "QBASIC.EXE"},
        {"c:\\qbasic.exe", "qbasic.exe"},
        {"C:QBASIC.EXE", "QBASIC.EXE"},
        {"QBASIC.EXE", "QBASIC.EXE"},
        {"C:\\DOS\\QBASIC.EXE", "DOS/QBASIC.EXE"},
        {"C:/DOS/QBASIC.EXE", "DOS/QBASIC.EXE"},  // DOS takes either separator
        {"C:\\DOS\\.\\QBASIC.EXE", "DOS/QBASIC.EXE"},
        {"C:\\DOS\\..\\QBASIC.EXE", "QBASIC.EXE"},
        {"C:\\..\\QBASIC.EXE", "error 3"},  // nothing above the root
        {"D:\\QBASIC.EXE", "error 3"},      // drive C is the only drive
        {"C:\\DOS\\\\QBASIC.EXE", "error 3"},
        {"C:\\DOS\\", "error 3"},
        {"C:\\", "error 3"},
        {"C:\\Q?BASIC.EXE", "error 2"},
        {"C:\\D*S\\QBASIC.EXE", "error 3"},
        {"C:\\A|B", "error 2"},
        {"C:\\QBASIC", "QBASIC"},  // no extension is added
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.path), c.steps) << c.path;
}

TEST(DosNames, UpperCaseIsAsciiOnly) {
    EXPECT_EQ(native::dos_upper("qbasic.exe"), "QBASIC.EXE");
    EXPECT_EQ(native::dos_upper("\xE9t\xE9"), "\xE9T\xE9");
}

TEST(DosNames, HostNamesAreFoundIgnoringCase) {
    struct Case {
        std::string dos;
        std::vector<std::string> host;
        std::string found;
    } cases[] = {
        {"QBASIC.EXE", {"QBASIC.EXE"}, "QBASIC.EXE"},
        {"QBASIC.EXE", {"qbasic.exe"}, "qbasic.exe"},
        {"qbasic.exe", {"QBasic.Exe"}, "QBasic.Exe"},
        // The exact upper-case name wins wherever it stands.
        {"qbasic.exe", {"qbasic.exe", "QBASIC.EXE", "Qbasic.exe"}, "QBASIC.EXE"},
        // Without it, the first in byte order, whatever order the folder lists.
        {"QBASIC.EXE", {"qbasic.exe", "Qbasic.exe"}, "Qbasic.exe"},
        {"QBASIC.EXE", {"Qbasic.exe", "qbasic.exe"}, "Qbasic.exe"},
        {"QBASIC.EXE", {"QBASIC"}, "(none)"},       // no extension is added
        {"QBASIC", {"QBASIC.EXE"}, "(none)"},       // nor taken off
        {"QBASIC.EXE", {"QBASIC.EXE.BAK", "XQBASIC.EXE"}, "(none)"},
        {"..", {".", ".."}, "(none)"},
        {"QBASIC.EXE", {}, "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(match(c.dos, c.host), c.found) << c.dos;
}
