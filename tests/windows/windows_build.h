// The Windows build whose programs a test runs: the 64-bit one unless
// FILTMEND_WINDOWS_BUILD names another, as for the tests windows32.*.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace native {

inline std::filesystem::path windows_build() {
    const char* other = std::getenv("FILTMEND_WINDOWS_BUILD");
    return other && *other ? other : WINDOWS_BUILD;
}

}  // namespace native
