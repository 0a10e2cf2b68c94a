// The modelled BIOS keyboard (INT 16h): a buffer of key words (scan code
// in the high byte, character in the low byte), at most 15 as on a PC.
#include "platform/virtual/machine.h"

namespace virt {

namespace {

constexpr size_t buffer_capacity = bios_data::keyboard_buffer_keys;
constexpr uint16_t ctrl_break_word = 0x0000;

// The BIOS flags a Ctrl-Break as it puts its word into the buffer.
void put_key(Machine& m, uint16_t w) {
    m.key_buffer.push_back(w);
    if (w == ctrl_break_word) m.bda(bios_data::break_flag) |= bios_data::break_flag_bit;
}

}  // namespace

// Keys that only the enhanced functions 10h and 11h deliver; 00h and 01h
// drop them from the buffer.
bool enhanced_only(uint16_t word) {
    uint8_t scan = uint8_t(word >> 8), ch = uint8_t(word);
    if (scan >= 0x85 && (ch == 0x00 || ch == 0xE0)) return true;  // F11, F12, Ctrl and Alt with grey keys
    if (ch != 0x00) return false;
    switch (scan) {
    case 0x01:  // Alt-Esc
    case 0x0E:  // Alt-Backspace
    case 0x1A: case 0x1B: case 0x27: case 0x28: case 0x29: case 0x2B:
    case 0x33: case 0x34: case 0x35:  // Alt with punctuation
    case 0x1C:  // Alt-Enter
    case 0x37: case 0x4A: case 0x4C: case 0x4E:  // Alt with keypad keys, the keypad centre
        return true;
    default:
        return false;
    }
}

// What functions 00h and 01h make of a grey key: the 84-key code. Grey
// cursor keys lose their E0h character; grey Enter and slash get their
// main-keyboard scan code.
uint16_t basic_word(uint16_t word) {
    uint8_t scan = uint8_t(word >> 8), ch = uint8_t(word);
    if (ch == 0xE0 && scan != 0) return uint16_t(scan << 8);
    if (scan == 0xE0) return uint16_t((ch == '/' ? 0x35 : 0x1C) << 8 | ch);
    return word;
}

void Machine::type_ahead(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words)
        if (key_buffer.size() < buffer_capacity) put_key(*this, w);
}

void Machine::type_later(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) later_keys.push_back(w);
}

void Machine::type_ahead_text(const std::string& text) {
    for (unsigned char c : text)
        if (key_buffer.size() < buffer_capacity) key_buffer.push_back(ascii_key_word(c));
}

void Machine::type_later_text(const std::string& text) {
    for (unsigned char c : text) later_keys.push_back(ascii_key_word(c));
}

void Machine::type_soon_text(const std::string& text) {
    for (unsigned char c : text) soon_keys.push_back(ascii_key_word(c));
}

void Machine::keys_typed_meanwhile() {
    while (!soon_keys.empty()) {
        if (key_buffer.size() < buffer_capacity) put_key(*this, soon_keys.front());
        soon_keys.pop_front();
    }
}

// The next key the user types while the program waits.
bool Machine::next_typed_key(uint16_t& word) {
    std::deque<uint16_t>& from = soon_keys.empty() ? later_keys : soon_keys;
    if (from.empty()) return false;
    word = from.front();
    from.pop_front();
    return true;
}

bool Machine::key_waiting() {
    if (key_buffer.empty() && poll_keys) poll_keys(*this, false);
    return !key_buffer.empty();
}

uint16_t Machine::take_key() {
    if (uint16_t w; key_buffer.empty() && next_typed_key(w)) put_key(*this, w);
    while (key_buffer.empty()) {
        if (!poll_keys) throw KeyboardExhausted{};
        poll_keys(*this, true);
    }
    uint16_t w = key_buffer.front();
    key_buffer.pop_front();
    return w;
}

void Machine::flush_keys() { key_buffer.clear(); }

void Machine::time_passes() {
    uint16_t w;
    if (!next_typed_key(w)) throw KeyboardExhausted{};
    put_key(*this, w);
}

// The key word a PC keyboard gives for a plain ASCII character.
uint16_t ascii_key_word(uint8_t c) {
    static const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    uint8_t scan = 0;
    if (c >= 'a' && c <= 'z') scan = letter_scan[c - 'a'];
    else if (c >= 'A' && c <= 'Z') scan = letter_scan[c - 'A'];
    else if (c >= 1 && c <= 26) scan = letter_scan[c - 1];
    else if (c >= '1' && c <= '9') scan = uint8_t(0x02 + (c - '1'));
    else if (c == '0') scan = 0x0B;
    else if (c == ' ') scan = 0x39;
    else if (c == 0x1B) scan = 0x01;
    if (c == 0x0D) scan = 0x1C;
    if (c == 0x08) scan = 0x0E;
    if (c == 0x09) scan = 0x0F;
    return uint16_t(scan << 8 | c);
}

void keyboard_service(Machine& m, pc::Regs& r) {
    bool enhanced = m.enhanced_keyboard;
    switch (r.ah) {
    case 0x00:
    case 0x10: {
        bool basic = r.ah == 0x00;
        if (!basic && !enhanced) return;
        for (;;) {
            uint16_t w = m.take_key();
            if (basic && enhanced_only(w)) continue;
            r.ax = basic ? basic_word(w) : w;
            return;
        }
    }
    case 0x01:
    case 0x11: {
        bool basic = r.ah == 0x01;
        if (!basic && !enhanced) return;
        while (basic && m.key_waiting() && enhanced_only(m.key_buffer.front())) m.key_buffer.pop_front();
        if (!m.key_waiting()) {
            r.flags |= pc::zero_flag;
            return;
        }
        r.flags &= uint16_t(~pc::zero_flag);
        r.ax = basic ? basic_word(m.key_buffer.front()) : m.key_buffer.front();
        return;
    }
    case 0x05:
        if (m.key_buffer.size() >= buffer_capacity) {
            r.al = 1;
            return;
        }
        m.key_buffer.push_back(r.cx);
        r.al = 0;
        return;
    default:
        return;
    }
}

}  // namespace virt
