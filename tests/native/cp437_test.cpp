/*
 * Checks the code page 437 mapping both ways: from a byte to its UTF-8 glyph, and from a code
 * point back to a byte. decode joins the two by turning a glyph into the code point that the range
 * checks and the round trip need. That round trip relies on distinct glyphs, since two codes
 * sharing one could not both come back.
 */
#include "platform/native/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using native::cp437_from_unicode;
using native::cp437_glyph;

namespace {

// The one code point of a UTF-8 glyph; -1 when it is not exactly one.
long decode(std::string_view s) {
    if (s.empty()) return -1;
    unsigned char lead = uint8_t(s[0]);
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (s.size() != n) return -1;
    // The mask drops the length bits of the lead byte: for "ß" (C3 9F) n is 2, so 0xC3 & 0x1F is
    // 3, and the loop makes 3 << 6 | 0x1F = 0xDF.
    long cp = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((uint8_t(s[i]) & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (uint8_t(s[i]) & 0x3F);
    }
    return cp;
}

}  // namespace

TEST(Cp437, EachCodeShowsItsGlyphControlCodesToo) {
    struct Case {
        uint8_t code;
        const char* glyph;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0D, "♪"}, {0x1B, "←"}, {0x1F, "▼"},
        {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"},
        {0xA8, "¿"}, {0xB0, "░"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE3, "π"},
        {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_glyph(c.code), c.glyph) << std::hex << int(c.code);
}

TEST(Cp437, NoGlyphIsAControlCharacterAndEachIsOneCodePoint) {
    for (int c = 0; c < 256; ++c) {
        long cp = decode(cp437_glyph(uint8_t(c)));
        // An empty, malformed or longer glyph decodes to -1, so it fails here too.
        ASSERT_GE(cp, 0x20) << "code " << c;
        EXPECT_FALSE(cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) << "code " << c;
    }
}

TEST(Cp437, GlyphsAreDistinctButForTheTwoBlanks) {
    std::set<std::string_view> seen;
    // Starts at 1 because code 0 shares its blank with 0x20; 0xFF passes as a no-break space.
    for (int c = 1; c < 256; ++c) EXPECT_TRUE(seen.insert(cp437_glyph(uint8_t(c))).second) << "code " << c;
    EXPECT_EQ(cp437_glyph(0x00), cp437_glyph(0x20));
}

TEST(Cp437, TypedUnicodeGivesTheUpperHalfBack) {
    for (int c = 0x80; c < 0x100; ++c) EXPECT_EQ(cp437_from_unicode(uint32_t(decode(cp437_glyph(uint8_t(c))))), c);
    // The symbols of the control codes and ASCII are not typed this way.
    EXPECT_EQ(cp437_from_unicode(0x263A), -1);
    EXPECT_EQ(cp437_from_unicode('A'), -1);
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // the euro sign is not in the set
}
