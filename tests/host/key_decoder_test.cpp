#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

using native::Key;
using posix::KeyDecoder;

namespace {

std::string words_text(const std::vector<uint16_t>& words) {
    std::ostringstream out;
    for (uint16_t w : words) out << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << w << ' ';
    std::string s = out.str();
    if (!s.empty()) s.pop_back();
    return s;
}

// Everything typed in one go, then a pause.
std::string decode(KeyDecoder& d, std::string_view bytes) {
    std::vector<uint16_t> words;
    d.feed(bytes, words);
    d.flush(words);
    return words_text(words);
}

std::string decode(std::string_view bytes) {
    KeyDecoder d;
    return decode(d, bytes);
}

struct Case {
    std::string bytes;
    std::string words;
};

void expect_all(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string shown;
        for (unsigned char b : c.bytes) shown += b >= 0x20 && b < 0x7F ? std::string(1, char(b)) : "\\x" + std::to_string(b);
        EXPECT_EQ(decode(c.bytes), c.words) << shown;
    }
}

}  // namespace

TEST(KeyDecoder, EachSingleByteIsTheKeyThatTypesIt) {
    expect_all({
        {"Y", "1559"},
        {"y", "1579"},
        {" ", "3920"},
        {"1", "0231"},
        {",", "332C"},
        {"\"", "2822"},
        {"\r", "1C0D"},       // Enter
        {"\x7f", "0E08"},     // the Backspace key as most terminals send it
        {"\x08", "0E08"},     // and as others do
        {"\t", "0F09"},
        {"\n", "1C0D"},       // LF, as a cooked terminal makes of Enter, and Ctrl-J
        {"\x03", "2E03"},     // Ctrl-C arrives as a key
        {"\x13", "1F13"},     // Ctrl-S
        {"\x11", "1011"},     // Ctrl-Q
        {"\x1c", "2B1C"},     // Ctrl-backslash
        {"\x1d", "1B1D"},     // Ctrl-]
        {"\x1e", "071E"},
        {"\x1f", "0C1F"},
        {std::string(1, '\0'), "0300"},  // Ctrl-2
        {"\x15", "1615"},     // Ctrl-U
    });
}

TEST(KeyDecoder, CursorAndEditingKeysInTheirCommonForms) {
    expect_all({
        {"\x1b[A", "4800"}, {"\x1b[B", "5000"}, {"\x1b[C", "4D00"}, {"\x1b[D", "4B00"},
        {"\x1bOA", "4800"}, {"\x1bOD", "4B00"},  // application cursor mode
        {"\x1b[H", "4700"}, {"\x1b[F", "4F00"}, {"\x1bOH", "4700"}, {"\x1bOF", "4F00"},
        {"\x1b[1~", "4700"}, {"\x1b[4~", "4F00"}, {"\x1b[7~", "4700"}, {"\x1b[8~", "4F00"},
        {"\x1b[2~", "5200"}, {"\x1b[3~", "5300"}, {"\x1b[5~", "4900"}, {"\x1b[6~", "5100"},
        {"\x1b[Z", "0F00"},  // Shift-Tab
        {"\x1bOM", "1C0D"},  // keypad Enter
    });
}

TEST(KeyDecoder, XtermModifiersGiveTheCtrlAndAltWords) {
    expect_all({
        {"\x1b[1;5D", "7300"}, {"\x1b[1;5C", "7400"}, {"\x1b[1;5F", "7500"}, {"\x1b[1;5H", "7700"},
        {"\x1b[6;5~", "7600"}, {"\x1b[5;5~", "8400"}, {"\x1b[1;5A", "8D00"}, {"\x1b[1;5B", "9100"},
        {"\x1b[3;5~", "9300"}, {"\x1b[2;5~", "9200"},
        {"\x1b[1;3A", "9800"}, {"\x1b[1;3D", "9B00"}, {"\x1b[3;3~", "A300"},
        {"\x1b[1;2A", "4800"},  // Shift with an arrow is the arrow
        {"\x1b[1;7D", "9B00"},  // Ctrl-Alt: Alt wins
        {"\x1b[1;9D", "9B00"},  // Meta counts as Alt
        {"\x1bO5D", "7300"},    // the old xterm form
        {"\x1bOd", "7300"},     // rxvt
        {"\x1b[2^", "9200"}, {"\x1b[2$", "5200"}, {"\x1b[c", "4D00"},
    });
}

TEST(KeyDecoder, FunctionKeysWithTheirModifiers) {
    expect_all({
        {"\x1bOP", "3B00"}, {"\x1bOQ", "3C00"}, {"\x1bOR", "3D00"}, {"\x1bOS", "3E00"},
        {"\x1b[11~", "3B00"}, {"\x1b[15~", "3F00"}, {"\x1b[17~", "4000"}, {"\x1b[21~", "4400"},
        {"\x1b[23~", "8500"}, {"\x1b[24~", "8600"},
        {"\x1b[[A", "3B00"}, {"\x1b[[E", "3F00"},  // the Linux console
        {"\x1b[1;2P", "5400"}, {"\x1b[15;2~", "5800"}, {"\x1b[21;2~", "5D00"},
        {"\x1b[1;5P", "5E00"}, {"\x1b[21;5~", "6700"},
        {"\x1b[1;3P", "6800"}, {"\x1b[21;3~", "7100"},
        {"\x1b[23;2~", "8700"}, {"\x1b[24;2~", "8800"}, {"\x1b[23;5~", "8900"}, {"\x1b[24;5~", "8A00"},
        {"\x1b[23;3~", "8B00"}, {"\x1b[24;3~", "8C00"},
        {"\x1bO2P", "5400"},
    });
}

TEST(KeyDecoder, ModifiedKeySequencesGiveTheAltAndCtrlWords) {
    expect_all({
        {"\x1b[27;3;121~", "1500"},  // modifyOtherKeys: Alt-y
        {"\x1b[27;5;13~", "1C0A"},   // Ctrl-Enter
        {"\x1b[121;5u", "1519"},     // CSI u: Ctrl-y
        {"\x1b[27u", "011B"},        // CSI u: Esc
        {"\x1b[233u", "0082"},       // CSI u: é
        {"\x1b[8364u", "00FD"},      // CSI u: €, which the PC lacks
    });
}

TEST(KeyDecoder, EscWithWhatFollowsItInOneReadIsEscThenThoseKeys) {
    // A fast typist, a paste or a script sends Esc and the next keys at
    // once: only a sequence of the terminal's key table is a key of its
    // own; anything else is Esc, then the keys it started. Read as Alt
    // with the key, Y Esc N would keep the Y that Esc erases.
    expect_all({
        {"\x1bN", "011B 314E"},
        {"\x1bn", "011B 316E"},
        {"\x1bq", "011B 1071"},
        {"\x1b" "1", "011B 0231"},
        {"\x1b\x1bN", "011B 011B 314E"},
        {"\x1b\r", "011B 1C0D"},  // Esc, Enter: the line erased and taken, not Alt-Enter
        {"\x1b\n", "011B 1C0D"},
        {"\x1b\x7f", "011B 0E08"},
        {"\x1b\t", "011B 0F09"},
        {"\x1b[N", "011B 1A5B 314E"},  // no key ends in N
        {"\x1b[1;5N", "011B 1A5B 0231 273B 0635 314E"},
        {"\x1bON", "011B 184F 314E"},
        {"\x1bO", "011B 184F"},
        {"\x1b[\r", "011B 1A5B 1C0D"},  // broken off by Enter
        {"\x1b[[x", "011B 1A5B 1A5B 2D78"},
        {"\x1b\x1b[A", "011B 4800"},  // Esc, then Up
        {"\x1b\xc3\xa9", "011B 0082"},
    });
}

TEST(KeyDecoder, ALoneEscIsTheEscKeyOnceInputPauses) {
    KeyDecoder d;
    std::vector<uint16_t> words;
    d.feed("\x1b", words);
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(d.pending());
    d.flush(words);
    EXPECT_EQ(words_text(words), "011B");
    EXPECT_FALSE(d.pending());

    // Esc, a pause, then a letter: two keys, not Alt with the letter.
    words.clear();
    d.feed("\x1b", words);
    d.flush(words);
    d.feed("Y", words);
    EXPECT_EQ(words_text(words), "011B 1559");

    EXPECT_EQ(decode("\x1b\x1b"), "011B 011B");
    EXPECT_EQ(decode("\x1b["), "011B 1A5B");  // not a sequence after all
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder d;
    std::vector<uint16_t> words;
    d.feed("ab\x1b[1", words);
    EXPECT_EQ(words_text(words), "1E61 3062");
    d.feed(";5", words);
    d.feed("D\r", words);
    EXPECT_EQ(words_text(words), "1E61 3062 7300 1C0D");
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, KeysOfTheKeyTableThatThePcLacksAreDropped) {
    expect_all({
        {"\x1b[99~Y", "1559"},
        {"\x1b[200~", ""},
        {"\x1b[25~", ""},  // F13
        {"\x1b[E", ""},    // the keypad's 5
    });
}

TEST(KeyDecoder, Utf8TextGivesThePcCharacterOrTheRefusedOne) {
    // A character the PC lacks still reaches the line, as the character the
    // line editor refuses: Y€ must not read as Y.
    expect_all({
        {"\xc3\xa9", "0082"},                    // é
        {"\xc3\x87", "0080"},                    // Ç
        {"\xe2\x96\x91", "00B0"},                // ░
        {"\xc2\xb2", "00FD"},                    // ², FDh itself
        {"Y\xe2\x82\xac", "1559 00FD"},          // €
        {"\xe2\x9c\x93Y", "00FD 1559"},          // ✓
        {"\xf0\x9f\x98\x80", "00FD"},            // an emoji
        {"Y\xcc\xb8", "1559 00FD"},              // a combining stroke
        {"Y\xcc\x88", "1559 00FD"},              // a combining diaeresis
        {"\xe2\x80\xaeY", "00FD 1559"},          // U+202E, right-to-left override
        {"Y\xc2\xad", "1559 00FD"},              // a soft hyphen
        {"\xc3", "00FD"},                        // cut short
        {"\xff" "Y", "00FD 1559"},               // not UTF-8 at all
        {"\x80", "00FD"},
    });
    KeyDecoder d;
    std::vector<uint16_t> words;
    d.feed("\xe2\x96", words);
    EXPECT_TRUE(words.empty());
    d.feed("\x91", words);
    EXPECT_EQ(words_text(words), "00B0");
}

TEST(KeyDecoder, TerminfoSequencesComeFirst) {
    KeyDecoder d;
    d.add_sequence("\x1b[1~", Key::home, 0);
    d.add_sequence("\x1b[G", Key::del, 0);          // a form the built-in parser does not know
    d.add_sequence("\x1bOa", Key::up, native::ctrl);  // overriding the built-in rxvt reading
    EXPECT_EQ(decode(d, "\x1b[G"), "5300");
    EXPECT_EQ(decode(d, "\x1bOa"), "8D00");
    EXPECT_EQ(decode(d, "\x1b[1~"), "4700");
}

TEST(KeyDecoder, ModifiedKeysGetTheWordsOfTheBiosTables) {
    EXPECT_EQ(native::key_word(Key::f1, 0), 0x3B00);
    EXPECT_EQ(native::key_word(Key::f10, native::ctrl), 0x6700);
    EXPECT_EQ(native::key_word(Key::escape, native::alt), 0x0100);
    EXPECT_EQ(native::key_word(Key::backspace, native::ctrl), 0x0E7F);
    EXPECT_EQ(native::key_word(Key::tab, native::ctrl), 0x9400);
    EXPECT_EQ(native::alt_key_word(' '), 0x3920);
    EXPECT_EQ(native::alt_key_word('/'), 0x3500);
    EXPECT_EQ(native::byte_key_word(0x82), 0x0082);
}
