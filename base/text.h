// Text values: byte strings of 0 to 32,767 bytes with an explicit length, in
// which a byte 0 is an ordinary character. Variables own their bytes in the
// string space; views are borrowed and hold only until the space next moves.
#pragma once

#include <stdint.h>

constexpr uint16_t text_max_length = 32767;

struct TextView {
    const uint8_t* data;
    uint16_t length;
};

// A text variable; its bytes live in the string space (none when empty).
struct Text {
    uint8_t* data = nullptr;
    uint16_t length = 0;
};

inline TextView view(const Text& t) { return {t.data, t.length}; }

constexpr uint16_t literal_length(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}
inline TextView literal(const char* s) {
    return {reinterpret_cast<const uint8_t*>(s), literal_length(s)};
}

// Same length and the same bytes: no case folding, no trimming.
bool text_equal(TextView a, TextView b);

// dst takes its own copy of src; temporaries are released afterwards.
// Raises 14 when the string space cannot hold it.
void text_assign(Text& dst, TextView src);
void text_clear(Text& t);

// The one-byte text of a code 0 to 255; any other code raises 5.
TextView text_chr(int32_t code);
// a then b, as a new temporary; longer than 32,767 bytes raises 5.
TextView text_concat(TextView a, TextView b);
// A temporary of n bytes for a result being built; raises 16 when no
// temporary is free and 14 when the space cannot hold it.
Text& text_temporary(uint16_t length);
void release_temporaries();
