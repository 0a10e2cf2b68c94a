/*
 * Reads whole files into strings and fetches single entries of the release archive through the
 * unzip program, throwing a runtime_error when either fails.
 */
#include "tests/dist/dist_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + " (make dist-zip builds the archive)");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string dos_zip_path() { return DOS_ZIP; }
std::string dos_zip_bytes() { return read_file(dos_zip_path()); }

std::string zip_entry(const std::string& name) {
    // The shell sees both names in single quotes, so neither may contain one.
    std::string command = "unzip -p '" + dos_zip_path() + "' '" + name + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run unzip");
    std::string bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) bytes.append(buf, n);
    // Only the exit status tells a failed unzip from an empty entry.
    if (pclose(p) != 0) throw std::runtime_error("unzip failed for " + name);
    return bytes;
}

}  // namespace test
