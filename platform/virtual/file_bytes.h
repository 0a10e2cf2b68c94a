// A file's bytes on the modelled drive, in pages of 4 KB that copies share
// until one of them writes: a test's 194 KB file goes onto a fresh drive,
// and is compared afterwards, without copying most of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace virt {

class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(const std::vector<uint8_t>& bytes);

    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void resize(uint32_t size);  // new bytes are zeros
    void clear() { resize(0); }
    // Within the size: at + count <= size().
    void read(uint32_t at, uint8_t* out, uint32_t count) const;
    void write(uint32_t at, const uint8_t* in, uint32_t count);
    uint8_t operator[](uint32_t at) const { return (*pages_[at / page_size])[at % page_size]; }

    std::vector<uint8_t> to_vector() const;
    bool operator==(const FileBytes& other) const;

private:
    static constexpr uint32_t page_size = 4096;
    using Page = std::array<uint8_t, page_size>;

    Page& own(size_t page);  // the page, copied first if another file shares it

    // Every page is whole; the bytes past size_ in the last one are zeros.
    std::vector<std::shared_ptr<Page>> pages_;
    uint32_t size_ = 0;
};

}  // namespace virt
