#include "base/string_space.h"

#include "base/run_state.h"

namespace {

// Each block: its owner, its size rounded up, then the bytes. A released
// block has no owner and is dropped by the next compaction.
struct Header {
    Text* owner;
    uint16_t size;
};
// Blocks keep the headers aligned: 4 bytes on DOS, 8 on a 64-bit host.
constexpr uint16_t block_align = alignof(Header);
constexpr uint16_t header_size = uint16_t((sizeof(Header) + block_align - 1) & ~(block_align - 1u));

alignas(8) uint8_t space[space_capacity];

Header* header_at(uint16_t offset) { return reinterpret_cast<Header*>(space + offset); }

uint16_t rounded(uint16_t n) { return uint16_t((n + block_align - 1u) & ~(block_align - 1u)); }

bool inside(const uint8_t* p) { return p >= space && p < space + space_capacity; }

void compact() {
    uint16_t write = 0;
    for (uint16_t read = 0; read < base_state.space_top;) {
        Header* h = header_at(read);
        uint16_t block = uint16_t(header_size + h->size);
        if (h->owner) {
            __builtin_memmove(space + write, space + read, block);
            Header* moved = header_at(write);
            moved->owner->data = space + write + header_size;
            write = uint16_t(write + block);
        }
        read = uint16_t(read + block);
    }
    base_state.space_top = write;
}

}  // namespace

void string_space_reset(uint16_t usable) {
    base_state.space_withheld = usable < space_capacity ? uint16_t(space_capacity - usable) : 0;
    base_state.space_top = 0;
}

uint16_t string_space_capacity() { return space_capacity; }

bool space_allocate(Text& owner, uint16_t length) {
    uint32_t need = header_size + rounded(length);
    uint16_t usable = uint16_t(space_capacity - base_state.space_withheld);
    // Compaction can run even when the request then fails, so views may be stale after false too;
    // owner itself is not assigned in that case.
    if (base_state.space_top + need > usable) compact();
    if (base_state.space_top + need > usable) return false;
    Header* h = header_at(base_state.space_top);
    h->owner = &owner;
    h->size = rounded(length);
    owner.data = space + base_state.space_top + header_size;
    owner.length = length;
    base_state.space_top = uint16_t(base_state.space_top + need);
    return true;
}

// A text's bytes are always its own block: a text is never copied, only
// transferred.
void space_release(Text& owner) {
    if (owner.data && inside(owner.data)) reinterpret_cast<Header*>(owner.data - header_size)->owner = nullptr;
    owner.data = nullptr;
    owner.length = 0;
}

void space_transfer(Text& from, Text& to) {
    to = from;
    if (from.data && inside(from.data)) reinterpret_cast<Header*>(from.data - header_size)->owner = &to;
    from = Text{};
}

// The block that holds a view is the first whose bytes end beyond it: the
// blocks lie one after another from the start. A released block has no
// owner, and a view into it is not moved; nor is an empty view, which has
// no bytes to keep.
PinnedView space_pin(TextView v) {
    if (!v.length || !inside(v.data)) return {nullptr, 0, v};
    for (uint16_t at = 0; at < base_state.space_top;) {
        Header* h = header_at(at);
        const uint8_t* bytes = space + at + header_size;
        if (v.data < bytes + h->size) return {h->owner, uint16_t(v.data - bytes), v};
        at = uint16_t(at + header_size + h->size);
    }
    return {nullptr, 0, v};
}

TextView space_unpin(const PinnedView& p) {
    if (!p.owner) return p.view;
    return {p.owner->data + p.delta, p.view.length};
}
