#include "platform/virtual/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace virt {

namespace {

// Buffers given back, all zero. A test may hold several machines at once.
constexpr size_t pool_limit = 8;
struct Pool {
    std::vector<uint8_t*> buffers;
    ~Pool() {
        for (uint8_t* p : buffers) std::free(p);
    }
};
thread_local Pool pool;

}  // namespace

Memory::Memory() {
    if (pool.buffers.empty()) {
        // calloc takes pages that the system gives zeroed and untouched: a
        // run of the native program writes only a few of its megabyte.
        bytes_ = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!bytes_) throw std::bad_alloc{};
    } else {
        bytes_ = pool.buffers.back();
        pool.buffers.pop_back();
    }
}

Memory::~Memory() {
    for (uint32_t p = 0; p < pages; ++p)
        if (written_[p]) std::memset(bytes_ + (p << page_shift), 0, 1u << page_shift);
    if (pool.buffers.size() < pool_limit) pool.buffers.push_back(bytes_);
    else std::free(bytes_);
}

void Memory::mark(uint32_t at, uint32_t count) {
    if (count == 0) return;
    for (uint32_t p = at >> page_shift; p <= (at + count - 1) >> page_shift; ++p) written_[p] = true;
}

void Memory::fill16(uint32_t at, uint16_t value, uint32_t count) {
    if (count == 0) return;
    mark(at, 2 * count);
    uint8_t* p = bytes_ + at;
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    // Doubling copies: a few calls instead of a store per cell.
    for (uint32_t done = 1; done < count;) {
        uint32_t n = done < count - done ? done : count - done;
        std::memcpy(p + 2 * done, p, 2 * n);
        done += n;
    }
}

void Memory::copy_in(uint32_t at, const uint8_t* from, uint32_t count) {
    mark(at, count);
    std::memmove(bytes_ + at, from, count);
}

}  // namespace virt
