/*
 * Builds results as views of a few temporaries or a static byte table; assignment copies a view
 * into the variable's own block, then frees every temporary. Allocating can move blocks, so source
 * views are pinned before it and unpinned after.
 */
#include "base/text.h"

#include "base/run_error.h"
#include "base/run_state.h"
#include "base/string_space.h"

namespace {

uint8_t chr_bytes[256];

}  // namespace

bool text_equal(TextView a, TextView b) {
    if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i)
        if (a.data[i] != b.data[i]) return false;
    return true;
}

void text_assign(Text& dst, TextView src) {
    // src may lie in dst or in a temporary, so it is copied before either is released; a failed
    // allocation leaves dst unchanged.
    Text fresh;
    if (src.length) {
        PinnedView pin = space_pin(src);
        if (!space_allocate(fresh, src.length)) raise_run_error(error_out_of_string_space);
        src = space_unpin(pin);
        __builtin_memcpy(fresh.data, src.data, src.length);
    }
    text_clear(dst);
    // The block's header still names the local fresh as owner, so ownership must move before this
    // returns.
    space_transfer(fresh, dst);
    release_temporaries();
}

void text_clear(Text& t) { space_release(t); }

TextView text_chr(int32_t code) {
    if (code < 0 || code > 255) raise_run_error(error_illegal_function_call);
    chr_bytes[code] = uint8_t(code);
    return {&chr_bytes[code], 1};
}

TextView text_concat(TextView a, TextView b) {
    uint32_t length = uint32_t(a.length) + b.length;
    if (length > text_max_length) raise_run_error(error_illegal_function_call);
    PinnedView pa = space_pin(a), pb = space_pin(b);
    Text& t = text_temporary(uint16_t(length));
    a = space_unpin(pa);
    b = space_unpin(pb);
    if (a.length) __builtin_memcpy(t.data, a.data, a.length);
    if (b.length) __builtin_memcpy(t.data + a.length, b.data, b.length);
    return view(t);
}

Text& text_temporary(uint16_t length) {
    for (TextTemporary& tmp : base_state.temporaries) {
        if (tmp.in_use) continue;
        // A free temporary holds no block.
        if (length && !space_allocate(tmp.text, length)) raise_run_error(error_out_of_string_space);
        // Set only after the allocation, so a raise leaves the slot free; an empty text takes a
        // slot too.
        tmp.in_use = true;
        return tmp.text;
    }
    raise_run_error(error_string_formula_too_complex);
}

void release_temporaries() {
    // A free temporary holds no block: releasing it changes nothing.
    for (TextTemporary& tmp : base_state.temporaries) {
        space_release(tmp.text);
        tmp.in_use = false;
    }
}
