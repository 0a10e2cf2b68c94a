#include "base/string_space.h"

namespace {

constexpr uint16_t capacity = 4096;

// Each block: its owner, its size rounded up, then the bytes. A released
// block has no owner and is dropped by the next compaction.
struct Header {
    Text* owner;
    uint16_t size;
};
// Blocks keep the headers aligned: 4 bytes on DOS, 8 on a 64-bit host.
constexpr uint16_t block_align = alignof(Header);
constexpr uint16_t header_size = uint16_t((sizeof(Header) + block_align - 1) & ~(block_align - 1u));

alignas(8) uint8_t space[capacity];
uint16_t usable_bytes = capacity;
uint16_t top = 0;

Header* header_at(uint16_t offset) { return reinterpret_cast<Header*>(space + offset); }

uint16_t rounded(uint16_t n) { return uint16_t((n + block_align - 1u) & ~(block_align - 1u)); }

bool inside(const uint8_t* p) { return p >= space && p < space + capacity; }

void compact() {
    uint16_t write = 0;
    for (uint16_t read = 0; read < top;) {
        Header* h = header_at(read);
        uint16_t block = uint16_t(header_size + h->size);
        if (h->owner) {
            if (write != read) __builtin_memmove(space + write, space + read, block);
            Header* moved = header_at(write);
            moved->owner->data = space + write + header_size;
            write = uint16_t(write + block);
        }
        read = uint16_t(read + block);
    }
    top = write;
}

}  // namespace

void string_space_reset(uint16_t usable) {
    usable_bytes = usable < capacity ? usable : capacity;
    top = 0;
}

uint16_t string_space_capacity() { return capacity; }

bool space_allocate(Text& owner, uint16_t length) {
    uint32_t need = header_size + rounded(length);
    if (top + need > usable_bytes) compact();
    if (top + need > usable_bytes) return false;
    Header* h = header_at(top);
    h->owner = &owner;
    h->size = rounded(length);
    owner.data = space + top + header_size;
    owner.length = length;
    top = uint16_t(top + need);
    return true;
}

void space_release(Text& owner) {
    if (owner.data && inside(owner.data)) {
        Header* h = reinterpret_cast<Header*>(owner.data - header_size);
        if (h->owner == &owner) h->owner = nullptr;
    }
    owner.data = nullptr;
    owner.length = 0;
}

void space_transfer(Text& from, Text& to) {
    to = from;
    if (from.data && inside(from.data)) reinterpret_cast<Header*>(from.data - header_size)->owner = &to;
    from = Text{};
}

PinnedView space_pin(TextView v) {
    if (!v.data || !inside(v.data)) return {nullptr, 0, v};
    for (uint16_t at = 0; at < top;) {
        Header* h = header_at(at);
        const uint8_t* bytes = space + at + header_size;
        if (v.data >= bytes && v.data < bytes + h->size && h->owner)
            return {h->owner, uint16_t(v.data - bytes), v};
        at = uint16_t(at + header_size + h->size);
    }
    return {nullptr, 0, v};
}

TextView space_unpin(const PinnedView& p) {
    if (!p.owner) return p.view;
    return {p.owner->data + p.delta, p.view.length};
}
