// Text of any length that shows where each character went: a to z, then
// a again.
#pragma once

#include <string>

namespace test {

inline std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

}  // namespace test
