// What both filtmend.exe say of themselves, as Windows reads it (through
// show-resources.exe under Wine): the version resource with the project's
// version and the licence's copyright, and a manifest that the loader
// takes, asking for no elevation and naming the Windows versions it runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "tests/host/native.h"
#include "version.h"

namespace {

// What show-resources.exe says of a program, by the name before ": ".
std::map<std::string, std::string> resources_of(const std::string& exe) {
    native::Finished f =
        native::run_detached({WINE_RUN, std::string(WINDOWS_BUILD) + "/show-resources.exe", exe}, WINDOWS_BUILD, -1);
    EXPECT_EQ(f.exit_code, 0) << f.errors;
    std::map<std::string, std::string> said;
    std::istringstream lines(f.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (size_t colon = line.find(": "); colon != std::string::npos)
            said[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return said;
}

// The version in the four numbers of Windows' fixed version: 1.0 is 1.0.0.0.
std::string four_numbers(std::string v) {
    for (int dots = int(std::count(v.begin(), v.end(), '.')); dots < 3; ++dots) v += ".0";
    return v;
}

std::string licence_copyright() {
    std::istringstream licence(native::read_file(SOURCE_DIR "/LICENSE").value_or(""));
    for (std::string line; std::getline(licence, line);)
        if (line.starts_with("Copyright ")) return line;
    return "(none in LICENSE)";
}

}  // namespace

TEST(WindowsResources, EachProgramHasTheVersionAndTheCopyrightForItsProperties) {
    for (auto [exe, kind] : {std::pair{FILTMEND_EXE, "64-bit"}, {FILTMEND_I686_EXE, "32-bit"}}) {
        SCOPED_TRACE(exe);
        std::map<std::string, std::string> said = resources_of(exe);
        EXPECT_EQ(said["program"], kind);
        EXPECT_EQ(said["fixed file version"], four_numbers(filtmend_version));
        EXPECT_EQ(said["fixed product version"], four_numbers(filtmend_version));
        EXPECT_EQ(said["file type"], "application");
        EXPECT_EQ(said["FileVersion"], filtmend_version);
        EXPECT_EQ(said["ProductVersion"], filtmend_version);
        EXPECT_EQ(said["ProductName"], "FILTMEND");
        EXPECT_EQ(said["OriginalFilename"], "filtmend.exe");
        EXPECT_EQ(said["LegalCopyright"], licence_copyright());
        EXPECT_NE(said["FileDescription"].find("QBASIC.EXE"), std::string::npos) << said["FileDescription"];
    }
}

TEST(WindowsResources, EachProgramHasAManifestForWindows7OnWithoutElevation) {
    // The identifiers that Windows gives its versions in a manifest.
    const std::pair<const char*, const char*> supported[] = {
        {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
        {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
        {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
        {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
    };
    for (const char* exe : {FILTMEND_EXE, FILTMEND_I686_EXE}) {
        SCOPED_TRACE(exe);
        std::map<std::string, std::string> said = resources_of(exe);
        const std::string& manifest = said["manifest"];
        // A manifest that the loader refuses stops the program from starting.
        EXPECT_EQ(said["activation context"], "made");
        EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
                  std::string::npos)
            << manifest;
        EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos) << manifest;
        EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos) << manifest;
        for (auto [windows, id] : supported)
            EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos)
                << windows << " is not named in " << manifest;
        EXPECT_NE(manifest.find("version=\"" + four_numbers(filtmend_version) + "\""), std::string::npos) << manifest;
    }
}
