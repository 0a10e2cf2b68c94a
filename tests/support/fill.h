// The standard fill of a test file: byte i holds i mod 251, so that no two
// nearby records look alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

inline uint8_t fill_byte(size_t i) { return uint8_t(i % 251); }

inline std::vector<uint8_t> filled(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = fill_byte(i);
    return bytes;
}

inline std::string filled_string(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(fill_byte(i));
    return bytes;
}

}  // namespace test
