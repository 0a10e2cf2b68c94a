// The central directory of a zip archive: what each entry says of itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ZipEntry {
    std::string name;
    uint8_t made_by_system = 0;  // high byte of "version made by": 0 MS-DOS, 3 Unix
    uint16_t method = 0;         // 0 stored, 8 deflated
    uint16_t dos_time = 0, dos_date = 0;
    uint32_t size = 0;
    uint32_t external_attributes = 0;
    uint16_t extra_length = 0;
};

// Throws std::runtime_error when the bytes are not a zip archive.
std::vector<ZipEntry> zip_listing(const std::string& archive_bytes);

}  // namespace test
