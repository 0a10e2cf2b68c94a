// The string space: the one memory pool for text values and record buffers.
// Blocks are found again by their owner, so the space can be compacted.
#pragma once

#include "base/text.h"

// Empties the space; usable bytes can be narrowed (the tests shrink it).
void string_space_reset(uint16_t usable);
uint16_t string_space_capacity();

// Gives owner a block of length bytes, moving other blocks together if
// needed; false when the space cannot hold it. The old value of owner is
// not released.
bool space_allocate(Text& owner, uint16_t length);
void space_release(Text& owner);
// Moves the block of from to to (to's old value must be released).
void space_transfer(Text& from, Text& to);

// Keeps a borrowed view valid across an allocation that may move blocks.
struct PinnedView {
    Text* owner;   // null when the view is outside the space
    uint16_t delta;
    TextView view;
};
PinnedView space_pin(TextView v);
TextView space_unpin(const PinnedView& p);
