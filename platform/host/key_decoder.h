// Terminal input as BIOS key words (platform/native/key_words.h): single
// bytes, UTF-8 text, and the escape sequences of terminfo and of the common
// xterm, VT220, rxvt and console forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/key_words.h"

namespace posix {

using namespace native;  // the parts every native program shares

class KeyDecoder {
public:
    // A sequence that the terminal's description names (terminfo); it is
    // tried before the built-in forms.
    void add_sequence(std::string_view bytes, Key key, uint8_t modifiers);
    // A terminal in a character set of one byte a character: the PC
    // character that each byte from 80h types (-1: none), in place of UTF-8.
    void set_typed_bytes(const std::array<int16_t, 128>& typed) { typed_ = typed; }

    // Appends the words of every key complete in what has come so far.
    void feed(std::string_view bytes, std::vector<uint16_t>& words);
    // Input has paused: an Esc still waiting is the Esc key by itself.
    void flush(std::vector<uint16_t>& words);
    bool pending() const { return !buffer_.empty(); }

private:
    struct Sequence {
        std::string bytes;
        Key key;
        uint8_t modifiers;
    };
    void decode(bool paused, std::vector<uint16_t>& words);

    std::vector<Sequence> sequences_;
    std::string buffer_;
    std::optional<std::array<int16_t, 128>> typed_;
};

}  // namespace posix
