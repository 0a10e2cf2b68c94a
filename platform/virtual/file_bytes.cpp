/*
 * Stores a file as copy-on-write pages: reads go straight to the pages, while writes and the
 * clearing of a cut-off tail first go through own(). Only resize() changes the length, so it must
 * come before a write past the end.
 */
#include "platform/virtual/file_bytes.h"

#include <algorithm>
#include <cstring>

namespace virt {

FileBytes::FileBytes(const std::vector<uint8_t>& bytes) {
    resize(uint32_t(bytes.size()));
    write(0, bytes.data(), size_);
}

FileBytes::Page& FileBytes::own(size_t page) {
    std::shared_ptr<Page>& p = pages_[page];
    // A page held here alone is changed in place.
    if (p.use_count() > 1) p = std::make_shared<Page>(*p);
    return *p;
}

void FileBytes::resize(uint32_t size) {
    // Rounds up: 4097 bytes need 2 pages, 0 bytes none.
    size_t pages = (size_t(size) + page_size - 1) / page_size;
    // Shrinking from 5000 to 4100 clears bytes 4 to 4095 of the second page; otherwise regrowing
    // would expose old data and operator== would see it.
    if (size < size_ && size % page_size != 0) {
        Page& last = own(pages - 1);
        std::memset(last.data() + size % page_size, 0, page_size - size % page_size);
    }
    pages_.resize(pages);
    for (std::shared_ptr<Page>& p : pages_)
        if (!p) p = std::make_shared<Page>();  // value-initialised: zeros
    size_ = size;
}

void FileBytes::read(uint32_t at, uint8_t* out, uint32_t count) const {
    while (count > 0) {
        uint32_t in_page = at % page_size;
        uint32_t n = std::min(count, page_size - in_page);
        std::memcpy(out, pages_[at / page_size]->data() + in_page, n);
        at += n;
        out += n;
        count -= n;
    }
}

void FileBytes::write(uint32_t at, const uint8_t* in, uint32_t count) {
    while (count > 0) {
        uint32_t in_page = at % page_size;
        // 10 bytes at 4090 go as 6, then 4.
        uint32_t n = std::min(count, page_size - in_page);
        std::memcpy(own(at / page_size).data() + in_page, in, n);
        at += n;
        in += n;
        count -= n;
    }
}

std::vector<uint8_t> FileBytes::to_vector() const {
    std::vector<uint8_t> out(size_);
    read(0, out.data(), size_);
    return out;
}

bool FileBytes::operator==(const FileBytes& other) const {
    if (size_ != other.size_) return false;
    // Pages still shared match by pointer, without comparing bytes.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] != other.pages_[i] && *pages_[i] != *other.pages_[i]) return false;
    return true;
}

}  // namespace virt
