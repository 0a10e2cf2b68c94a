/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction,
 * unless the given environment variable is set by then.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace test {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix, const char* keep_variable) : keep_variable_(keep_variable) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    if (keep_variable_ && std::getenv(keep_variable_)) return;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // The body runs before the iterator descends, so a folder without read rights is opened up
    // before it is entered.
    for (const auto& e : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

}  // namespace test
