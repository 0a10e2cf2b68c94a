// A fresh folder of the system's temporary folder, removed again with
// everything in it, read-only files and folders too.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempFolder {
public:
    // prefix names the folder; when the environment has keep_variable set,
    // the folder is left for a look afterwards.
    explicit TempFolder(const std::string& prefix = "filtmend-test", const char* keep_variable = nullptr);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    const char* keep_variable_;
};

}  // namespace test
