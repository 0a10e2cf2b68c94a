// The DOS release archive that `make dist-zip` leaves beside the DOS build,
// unzipped for the DOS runners as a user would.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace test {

// The one filtmend-*-dos.zip in DOS-BUILD/../dist.
inline std::filesystem::path dist_archive(const std::filesystem::path& dos_build) {
    std::filesystem::path dir = dos_build / ".." / "dist";
    std::vector<std::filesystem::path> found;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (std::regex_match(e.path().filename().string(), std::regex("filtmend-.*-dos\\.zip"))) found.push_back(e.path());
    if (found.size() != 1) throw std::runtime_error("no single filtmend-*-dos.zip in " + dir.string() + " (make dist-zip)");
    return found[0];
}

// Unzips it into folder; gives the version that its package description names.
inline std::string unzip_dist_archive(const std::filesystem::path& dos_build, const std::filesystem::path& folder) {
    std::string command = "unzip -q -o '" + dist_archive(dos_build).string() + "' -d '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    std::ifstream in(folder / "APPINFO" / "FILTMEND.LSM", std::ios::binary);
    std::stringstream lsm;
    lsm << in.rdbuf();
    std::string text = lsm.str();
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\r\nVersion: +([^\r]+)\r\n"))) throw std::runtime_error("no version in the LSM");
    return m[1];
}

}  // namespace test
