// The DOS release archive that `make dist-zip` leaves beside the DOS build,
// unzipped for the DOS runners as a user would.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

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

// The archive's tree as unzip leaves it: its folders, each before what it
// holds, and its files, by paths with '/'.
struct DistTree {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

inline DistTree unzipped_dist_archive(const std::filesystem::path& dos_build) {
    TempFolder folder("filtmend-dist");
    std::string command = "unzip -q -o '" + dist_archive(dos_build).string() + "' -d '" + folder.path().string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    DistTree tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path())) {
        std::string name = std::filesystem::relative(e.path(), folder.path()).generic_string();
        if (e.is_directory()) {
            tree.folders.push_back(name);
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            tree.files.emplace_back(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
    }
    return tree;
}

}  // namespace test
