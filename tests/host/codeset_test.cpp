// The terminal's character set: the screen's glyphs written in it, one
// column each, and typed bytes read in it.
#include "platform/host/codeset.h"

#include <gtest/gtest.h>

#include "platform/host/key_decoder.h"
#include "platform/native/cp437.h"
#include "platform/native/key_words.h"
#include "platform/native/mirror.h"

using posix::Codeset;
using posix::codeset_named;

namespace {

std::string glyph(const Codeset& c, uint8_t code) { return (*c.glyphs)[code]; }

}  // namespace

TEST(Codeset, Latin1HasItsOwnLettersAndAStandInForWhatItLacks) {
    Codeset latin1 = codeset_named("ISO-8859-1");
    ASSERT_FALSE(latin1.utf8);
    struct Case {
        uint8_t code;
        std::string bytes;
    } cases[] = {
        {'A', "A"},     {0x82, "\xE9"},  // é
        {0x9A, "\xDC"},                  // Ü
        {0xE1, "\xDF"},                  // ß
        {0xF8, "\xB0"},                  // °
        {0xFF, "\xA0"},                  // the no-break space
        {0x01, "o"},                     // the smiling face: none in Latin-1
        {0xB3, "|"},    {0xC4, "-"},     // the box's lines
        {0xDA, "+"},                     // its corner
        {0xDB, "#"},                     // the full block
        {0x00, " "},
    };
    for (const Case& c : cases) EXPECT_EQ(glyph(latin1, c.code), c.bytes) << int(c.code);
    for (int code = 0; code < 256; ++code) {
        std::string g = glyph(latin1, uint8_t(code));
        ASSERT_EQ(g.size(), 1u) << code;  // one byte, one column
        EXPECT_FALSE(uint8_t(g[0]) < 0x20 || g[0] == 0x7F) << "a control byte for " << code;
    }
}

TEST(Codeset, AsciiHasAPlainStandInForEveryOtherGlyph) {
    Codeset ascii = codeset_named("ANSI_X3.4-1968");
    struct Case {
        uint8_t code;
        char stand_in;
    } cases[] = {{0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0xA4, 'n'}, {0xA5, 'N'}, {0x11, '<'}, {0x10, '>'},
                 {0x18, '^'}, {0x19, 'v'}, {0xCD, '='}, {0xBA, '|'}, {0xB0, '#'}, {0xE3, 'p'}, {0xFD, '2'}};
    for (const Case& c : cases) EXPECT_EQ(glyph(ascii, c.code), std::string(1, c.stand_in)) << int(c.code);
    for (int code = 0; code < 256; ++code) {
        std::string g = glyph(ascii, uint8_t(code));
        ASSERT_EQ(g.size(), 1u) << code;
        EXPECT_TRUE(g[0] >= 0x20 && g[0] < 0x7F) << code;
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(g[0], char(code));
        }
    }
}

TEST(Codeset, Utf8IsTheGlyphsAsTheyAre) {
    for (const char* name : {"UTF-8", "utf8"}) {
        Codeset c = codeset_named(name);
        EXPECT_TRUE(c.utf8) << name;
        EXPECT_FALSE(c.typed) << name;
        for (int code = 0; code < 256; ++code) EXPECT_EQ(glyph(c, uint8_t(code)), native::cp437_glyph(uint8_t(code)));
    }
}

// On a Latin-1 terminal é is the one byte E9h: typed, the PC's é (82h);
// a letter the PC lacks (©, ¤) types the character the line editor
// refuses, never nothing, so that Y© is not Y. In the C locale every byte
// from 80h is such a one: a UTF-8 terminal's € typed there is three.
TEST(Codeset, TypedBytesOfALatin1TerminalAreItsLettersAndOthersTheRefusedOne) {
    uint16_t refused = native::refused_character_word;
    struct Case {
        const char* set;
        std::string typed;
        std::vector<uint16_t> words;
    } cases[] = {
        {"ISO-8859-1", "\xE9\xA9" "a\xDC", {0x0082, refused, native::byte_key_word('a'), 0x009A}},
        {"ISO-8859-1", "Y\xA4", {native::byte_key_word('Y'), refused}},
        {"ANSI_X3.4-1968", "Y\xE9", {native::byte_key_word('Y'), refused}},
        {"ANSI_X3.4-1968", "Y\xE2\x82\xAC", {native::byte_key_word('Y'), refused, refused, refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.typed);
        Codeset set = codeset_named(c.set);
        ASSERT_TRUE(set.typed);
        posix::KeyDecoder keys;
        keys.set_typed_bytes(*set.typed);
        std::vector<uint16_t> words;
        keys.feed(c.typed, words);
        EXPECT_EQ(words, c.words);
    }
}

TEST(Codeset, TheMirrorWritesTheScreenInTheTerminalsSet) {
    native::TerminalCaps caps;
    caps.move = [](int, int) { return std::string(); };
    caps.glyphs = codeset_named("ISO-8859-1").glyphs;
    native::Mirror mirror(caps);
    native::ScreenImage s;
    s.cells.assign(size_t(s.rows * s.columns), 0x0720);
    s.cells[0] = 0x0782;  // é
    s.cells[1] = 0x0701;  // the smiling face
    s.cells[2] = 0x0741;
    EXPECT_EQ(mirror.update(s), "\xE9oA");
}
