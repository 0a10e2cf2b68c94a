// QBASIC.EXE as the tests make it: the standard fill at the size of DOS
// 6.0's file, with the pattern where the patch looks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fill.h"

namespace test {

constexpr uint32_t target_size = 194309;
constexpr uint32_t pattern_at = 187504;  // the first byte of record 11720, of 16 bytes each
inline const std::string pattern = "*.TXT";
inline const std::string replacement("*.*\0\0", 5);

// The target with at_pattern at pattern_at (nothing but the fill if it is
// empty), as far as a file of this size reaches.
inline std::vector<uint8_t> target_file(const std::string& at_pattern = pattern, uint32_t size = target_size) {
    std::vector<uint8_t> bytes = filled(size);
    for (size_t i = 0; i < at_pattern.size() && pattern_at + i < size; ++i) bytes[pattern_at + i] = uint8_t(at_pattern[i]);
    return bytes;
}

// The target as the patch leaves it.
inline std::vector<uint8_t> patched_file() { return target_file(replacement); }

}  // namespace test
