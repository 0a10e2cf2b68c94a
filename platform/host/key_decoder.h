// Terminal input as BIOS key words (scan code in the high byte, character
// in the low byte): single bytes, UTF-8 text, and the escape sequences of
// terminfo and of the common xterm, VT220, rxvt and console forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class Key : uint8_t {
    none,
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    tab, enter, backspace, escape,
};

enum Modifier : uint8_t { shift = 1, alt = 2, ctrl = 4 };

// The word a PC keyboard gives for a named key with modifiers; Alt wins
// over Ctrl, Ctrl over Shift, as the BIOS tables are laid out.
uint16_t key_word(Key key, uint8_t modifiers);
// The word for one byte that the terminal sends by itself (US layout).
uint16_t byte_key_word(uint8_t byte);
// Alt with a printable character; 0 when the PC has no such key.
uint16_t alt_key_word(uint8_t ch);

class KeyDecoder {
public:
    // A sequence that the terminal's description names (terminfo); it is
    // tried before the built-in forms.
    void add_sequence(std::string_view bytes, Key key, uint8_t modifiers);

    // Appends the words of every key complete in what has come so far.
    void feed(std::string_view bytes, std::vector<uint16_t>& words);
    // Input has paused: an Esc still waiting is the Esc key by itself.
    void flush(std::vector<uint16_t>& words);
    bool pending() const { return !m_buffer.empty(); }

private:
    struct Sequence {
        std::string bytes;
        Key key;
        uint8_t modifiers;
    };
    void decode(bool paused, std::vector<uint16_t>& words);

    std::vector<Sequence> m_sequences;
    std::string m_buffer;
};

}  // namespace host
