// The built DOS release archive and the files beside it, for the tests.
#pragma once

#include <string>

namespace test {

std::string read_file(const std::string& path);
std::string dos_zip_path();
std::string dos_zip_bytes();
// One entry's bytes, as unzip gives them.
std::string zip_entry(const std::string& name);

}  // namespace test
