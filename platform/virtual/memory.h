// The modelled PC's 1 MB of memory. A fresh machine takes a buffer that an
// earlier one gave back: only the 4 KB pages it wrote are cleared, so that a
// machine costs neither a megabyte of zeros nor page faults.
#pragma once

#include <cstdint>

namespace virt {

class Memory {
public:
    static constexpr uint32_t size = 1u << 20;

    Memory();
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    uint8_t& operator[](uint32_t at) {
        written_[at >> page_shift] = true;
        return bytes_[at];
    }
    uint8_t operator[](uint32_t at) const { return bytes_[at]; }

    // The bytes from `at` on, for reading and writing up to 4 KB.
    uint8_t* span(uint32_t at) {
        written_[at >> page_shift] = true;
        written_[((at >> page_shift) + 1) & (pages - 1)] = true;
        return bytes_ + at;
    }
    // Writes `count` copies of a 16-bit value (low byte first) from `at`.
    void fill16(uint32_t at, uint16_t value, uint32_t count);
    void copy_in(uint32_t at, const uint8_t* from, uint32_t count);
    const uint8_t* data() const { return bytes_; }

private:
    static constexpr uint32_t page_shift = 12;
    static constexpr uint32_t pages = size >> page_shift;

    void mark(uint32_t at, uint32_t count);

    uint8_t* bytes_;
    bool written_[pages] = {};
};

}  // namespace virt
