/*
 * Lists a zip archive held in memory by searching backwards for the end record, taking the entry
 * count and directory offset from it, then walking the central directory record by record. Every
 * number is read through le16, whose bounds check turns cut-off input into an exception.
 */
#include "tests/dist/zip_listing.h"

#include <stdexcept>

namespace test {

namespace {

uint16_t le16(const std::string& b, size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("zip: cut short");
    // The uint8_t casts stop a signed char from sign-extending; bytes 50h 4Bh give 0x4B50.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

constexpr uint32_t end_signature = 0x06054B50;
constexpr uint32_t entry_signature = 0x02014B50;

}  // namespace

std::vector<ZipEntry> zip_listing(const std::string& b) {
    // The end record is the last 22 bytes when the archive has no comment.
    if (b.size() < 22) throw std::runtime_error("zip: too short");
    size_t end = b.size() - 22;
    // An archive comment pushes the record forward, so the match nearest the end is taken.
    while (le32(b, end) != end_signature) {
        if (end == 0) throw std::runtime_error("zip: no end record");
        --end;
    }
    uint16_t count = le16(b, end + 10);
    size_t at = le32(b, end + 16);
    std::vector<ZipEntry> entries;
    for (uint16_t i = 0; i < count; ++i) {
        if (le32(b, at) != entry_signature) throw std::runtime_error("zip: bad central directory");
        ZipEntry e;
        e.made_by_system = uint8_t(le16(b, at + 4) >> 8);
        e.method = le16(b, at + 10);
        e.dos_time = le16(b, at + 12);
        e.dos_date = le16(b, at + 14);
        e.size = le32(b, at + 24);
        uint16_t name_length = le16(b, at + 28);
        e.extra_length = le16(b, at + 30);
        uint16_t comment_length = le16(b, at + 32);
        e.external_attributes = le32(b, at + 38);
        // substr would silently shorten a name running past the end.
        if (at + 46 + name_length > b.size()) throw std::runtime_error("zip: name cut short");
        e.name = b.substr(at + 46, name_length);
        entries.push_back(e);
        // Variable parts follow the 46 fixed bytes; an 8-byte name alone advances 54.
        at += 46 + name_length + e.extra_length + comment_length;
    }
    return entries;
}

}  // namespace test
