#include "platform/host/key_decoder.h"

#include "platform/native/cp437.h"

namespace posix {

using namespace native;  // the parts every native program shares

namespace {

constexpr uint8_t esc = 0x1B;

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
uint8_t xterm_modifiers(int param) {
    if (param < 2) return 0;
    int bits = param - 1;
    // Mask 10 is 2 + 8, so Meta counts as Alt. A parameter of 6 gives bits 5, which is Shift with
    // Ctrl.
    return uint8_t((bits & 1 ? shift : 0) | (bits & 10 ? alt : 0) | (bits & 4 ? ctrl : 0));
}

// One key as the sequence parsers see it, before it becomes a word.
struct Decoded {
    enum Kind : uint8_t { nothing, named, character } kind = nothing;
    Key key = Key::none;
    uint8_t modifiers = 0;
    uint8_t ch = 0;
};

Decoded named(Key k, uint8_t m = 0) { return {Decoded::named, k, m, 0}; }

Decoded from_code(int code, uint8_t m) {
    switch (code) {
    case 8: case 127: return named(Key::backspace, m);
    case 9: return named(Key::tab, m);
    case 13: return named(Key::enter, m);
    case 27: return named(Key::escape, m);
    default:
        if (code < 0x20) return {};
        if (code > 0x7E) {
            int ch = cp437_from_unicode(uint32_t(code));
            return {Decoded::character, Key::none, m, uint8_t(ch < 0 ? refused_character_word : ch)};
        }
        return {Decoded::character, Key::none, m, uint8_t(code)};
    }
}

uint16_t word_of(const Decoded& d) {
    uint8_t m = d.modifiers;
    switch (d.kind) {
    case Decoded::named:
        return key_word(d.key, m);
    case Decoded::character:
        if (m & alt) return alt_key_word(d.ch);
        if ((m & ctrl) && ((d.ch >= 'a' && d.ch <= 'z') || (d.ch >= 'A' && d.ch <= 'Z')))
            return byte_key_word(uint8_t(d.ch & 0x1F));
        return byte_key_word(d.ch);
    default:
        return 0;
    }
}

Key final_letter_key(char c) {
    switch (c) {
    case 'A': return Key::up;
    case 'B': return Key::down;
    case 'C': return Key::right;
    case 'D': return Key::left;
    case 'H': return Key::home;
    case 'F': return Key::end;
    case 'P': return Key::f1;
    case 'Q': return Key::f2;
    case 'R': return Key::f3;
    case 'S': return Key::f4;
    default: return Key::none;
    }
}

// The VT220 numbers of CSI n ~.
Key tilde_key(int n) {
    switch (n) {
    case 1: case 7: return Key::home;
    case 2: return Key::insert;
    case 3: return Key::del;
    case 4: case 8: return Key::end;
    case 5: return Key::page_up;
    case 6: return Key::page_down;
    case 11: return Key::f1;
    case 12: return Key::f2;
    case 13: return Key::f3;
    case 14: return Key::f4;
    case 15: return Key::f5;
    case 17: return Key::f6;
    case 18: return Key::f7;
    case 19: return Key::f8;
    case 20: return Key::f9;
    case 21: return Key::f10;
    case 23: return Key::f11;
    case 24: return Key::f12;
    default: return Key::none;
    }
}

Decoded csi_key(const std::vector<int>& p, char final) {
    // An omitted parameter is stored as -1, so both a missing and an empty one take the fallback.
    auto param = [&](size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
    uint8_t m = xterm_modifiers(param(1, 1));
    switch (final) {
    case 'Z':
        return named(Key::tab, shift);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with an arrow
        return named(final_letter_key(char(final - 'a' + 'A')), shift);
    case '~': case '^': case '$': case '@': {
        int n = param(0, 0);
        // The key code is the third parameter here: ESC [ 27 ; 5 ; 97 ~ has modifier 5, Ctrl, and
        // code 97, 'a', and so ends as byte 01h.
        if (n == 27 && final == '~') return from_code(param(2, 0), m);  // modifyOtherKeys
        // rxvt marks the modifiers by the last byte instead.
        if (final == '^') m = ctrl;
        if (final == '$') m = shift;
        if (final == '@') m = ctrl | shift;
        Key k = tilde_key(n);
        return k == Key::none ? Decoded{} : named(k, m);
    }
    case 'u':
        return from_code(param(0, 0), m);
    default: {
        Key k = final_letter_key(final);
        return k == Key::none ? Decoded{} : named(k, m);
    }
    }
}

Decoded ss3_key(char final, uint8_t m) {
    // Lower-case finals must be handled before the keypad lookup and mean Ctrl here, whereas after
    // CSI the same letters mean Shift.
    if (final >= 'a' && final <= 'd') return named(final_letter_key(char(final - 'a' + 'A')), ctrl);  // rxvt
    if (final == 'M') return named(Key::enter, m);
    // The keypad in application mode.
    static constexpr std::string_view keypad_finals = "jklmnopqrstuvwxyX";
    // Matched to keypad_finals by position, so the two strings must keep the same length and
    // order: 'p' is at index 6 and gives '0'.
    static constexpr std::string_view keypad_chars = "*+,-./0123456789=";
    size_t i = keypad_finals.find(final);
    if (i != std::string_view::npos) return {Decoded::character, Key::none, m, uint8_t(keypad_chars[i])};
    Key k = final_letter_key(final);
    return k == Key::none ? Decoded{} : named(k, m);
}

enum class Parse : uint8_t { complete, incomplete };

// A CSI sequence with no final byte is given up once the buffer is longer than this, so that
// garbage cannot hold back later keys for ever.
constexpr size_t longest_sequence = 32;

// The last bytes of the CSI forms of the terminal's key table.
constexpr std::string_view key_finals = "ABCDEFGHPQRSZabcd~^$@u";  // E, G: the keypad's 5

// A CSI sequence at the start of s (ESC [). used: the bytes it takes; d:
// the key (nothing for a key the PC lacks); is_key false when the bytes
// are no key of the terminal's key table, whatever they look like.
Parse parse_csi(std::string_view s, size_t& used, Decoded& d, bool& is_key) {
    is_key = false;
    if (s.size() >= 3 && s[2] == '[') {  // the Linux console's F1 to F5
        if (s.size() < 4) return Parse::incomplete;
        used = 4;
        is_key = s[3] >= 'A' && s[3] <= 'E';
        if (is_key) d = named(Key(uint8_t(Key::f1) + (s[3] - 'A')));
        return Parse::complete;
    }
    std::vector<int> params;
    int value = -1;
    bool plain = true;  // parameters of digits and separators only
    for (size_t i = 2; i < s.size(); ++i) {
        unsigned char c = uint8_t(s[i]);
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 9999) value = 9999;
        } else if (c == ';' || c == ':') {
            params.push_back(value);
            value = -1;
        } else if ((c >= 0x40 && c <= 0x7E) || c == '$') {
            params.push_back(value);
            used = i + 1;
            is_key = plain && key_finals.find(char(c)) != std::string_view::npos;
            if (is_key) d = csi_key(params, char(c));
            return Parse::complete;
        } else if (c >= 0x20 && c <= 0x3F) {
            plain = false;  // private forms and intermediates: mouse reports, answers
        } else {
            used = i;  // broken off by a byte no sequence holds
            return Parse::complete;
        }
    }
    if (s.size() > longest_sequence) {
        used = s.size();
        return Parse::complete;
    }
    return Parse::incomplete;
}

Parse parse_ss3(std::string_view s, size_t& used, Decoded& d, bool& is_key) {
    is_key = false;
    int m = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            m = m * 10 + (c - '0');
            continue;
        }
        used = i + 1;
        d = ss3_key(c, xterm_modifiers(m));
        is_key = d.kind != Decoded::nothing;
        return Parse::complete;
    }
    return s.size() > 8 ? (used = s.size(), Parse::complete) : Parse::incomplete;
}

// An Esc at the start of s: a key of the terminal's key table in its CSI or
// SS3 form, or else the Esc key by itself, the bytes after it keys of their
// own. Esc and a letter typed quickly, or pasted, are Esc and the letter:
// read as Alt with the letter, the Esc that erases the line would be lost.
Parse parse_escape(std::string_view s, bool paused, size_t& used, Decoded& d) {
    Parse p = Parse::complete;
    bool is_key = false;
    if (s.size() < 2) p = Parse::incomplete;
    else if (s[1] == '[') p = parse_csi(s, used, d, is_key);
    else if (s[1] == 'O') p = parse_ss3(s, used, d, is_key);
    if (p == Parse::incomplete && !paused) return p;
    if (p == Parse::complete && is_key) return p;
    used = 1;
    d = named(Key::escape);
    return Parse::complete;
}

// UTF-8 typed text: the PC character with that glyph, or -1.
Parse parse_utf8(std::string_view s, bool paused, size_t& used, int& ch) {
    unsigned char lead = uint8_t(s[0]);
    // C0h, C1h and stray continuation bytes get length 0. Leads above F4h fall into the three-byte
    // case and are rejected on the line after next.
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    ch = -1;
    // The default for bad or cut-off input: only the lead byte is dropped, and decoding resumes at
    // the one after it.
    used = 1;
    if (length == 0 || lead > 0xF4) return Parse::complete;
    if (s.size() < length) return paused ? Parse::complete : Parse::incomplete;
    // Keeps the payload bits of the lead byte: for length 2 the mask is 1Fh, so C3h A9h gives 3 <<
    // 6 | 29h, which is E9h.
    uint32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char c = uint8_t(s[i]);
        if ((c & 0xC0) != 0x80) return Parse::complete;
        cp = cp << 6 | (c & 0x3F);
    }
    used = length;
    ch = cp437_from_unicode(cp);
    return Parse::complete;
}

}  // namespace

void KeyDecoder::add_sequence(std::string_view bytes, Key key, uint8_t modifiers) {
    if (bytes.size() < 2 || uint8_t(bytes[0]) != esc) return;  // single bytes are decoded as bytes
    sequences_.push_back({std::string(bytes), key, modifiers});
}

void KeyDecoder::feed(std::string_view bytes, std::vector<uint16_t>& words) {
    buffer_.append(bytes);
    decode(false, words);
}

void KeyDecoder::flush(std::vector<uint16_t>& words) { decode(true, words); }

void KeyDecoder::decode(bool paused, std::vector<uint16_t>& words) {
    while (!buffer_.empty()) {
        std::string_view s = buffer_;
        size_t used = 1;
        uint16_t word = 0;
        unsigned char first = uint8_t(s[0]);
        if (first == esc) {
            const Sequence* best = nullptr;
            bool longer_possible = false;
            for (const Sequence& q : sequences_) {
                if (s.substr(0, q.bytes.size()) == q.bytes) {
                    if (!best || q.bytes.size() > best->bytes.size()) best = &q;
                } else if (q.bytes.substr(0, s.size()) == s) {
                    longer_possible = true;
                }
            }
            if (best) {
                used = best->bytes.size();
                word = key_word(best->key, best->modifiers);
            } else {
                if (longer_possible && !paused) return;
                Decoded d;
                if (parse_escape(s, paused, used, d) == Parse::incomplete) return;
                word = word_of(d);
            }
        } else if (first >= 0x80 && typed_) {
            // A byte of the set that is no character of the PC's (the C
            // locale's every byte from 80h) still typed one.
            int16_t ch = (*typed_)[first - 0x80];
            word = ch >= 0 ? uint16_t(ch) : refused_character_word;
        } else if (first >= 0x80) {
            int ch;
            if (parse_utf8(s, paused, used, ch) == Parse::incomplete) return;
            // Bytes that are no character of the PC's still typed one.
            word = ch >= 0 ? uint16_t(ch) : refused_character_word;
        } else if (first == '\n') {
            // Enter, as a terminal in its own line mode turned it into LF
            // before the run; Ctrl-J too, as readline and the shells take it.
            word = key_word(Key::enter, 0);
        } else {
            word = byte_key_word(first);
        }
        buffer_.erase(0, used);
        // 0000h would read as Ctrl-Break; keys the PC lacks are dropped.
        if (word != 0) words.push_back(word);
    }
}

}  // namespace posix
