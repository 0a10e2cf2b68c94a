#include "platform/native/key_words.h"

#include <string_view>

namespace native {

namespace {

// Scan codes of the printable characters on a US keyboard, by row.
struct ScanRow {
    uint8_t first_scan;
    std::string_view plain, shifted;
};
// Both strings of a row must keep the same length and key order, because an index into either is
// added to first_scan: G is at 4 in the third row, giving 1Eh + 4 = 22h.
constexpr ScanRow scan_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

uint8_t scan_of(uint8_t ch) {
    if (ch == ' ') return 0x39;
    for (const ScanRow& row : scan_rows) {
        size_t i = row.plain.find(char(ch));
        if (i == std::string_view::npos) i = row.shifted.find(char(ch));
        if (i != std::string_view::npos) return uint8_t(row.first_scan + i);
    }
    return 0;
}

// Named keys: plain, Shift, Ctrl, Alt.
struct KeyWords {
    Key key;
    uint16_t words[4];
};
constexpr KeyWords key_table[] = {
    {Key::up, {0x4800, 0x4800, 0x8D00, 0x9800}},
    {Key::down, {0x5000, 0x5000, 0x9100, 0xA000}},
    {Key::left, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {Key::right, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {Key::home, {0x4700, 0x4700, 0x7700, 0x9700}},
    {Key::end, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {Key::page_up, {0x4900, 0x4900, 0x8400, 0x9900}},
    {Key::page_down, {0x5100, 0x5100, 0x7600, 0xA100}},
    {Key::insert, {0x5200, 0x5200, 0x9200, 0xA200}},
    {Key::del, {0x5300, 0x5300, 0x9300, 0xA300}},
    {Key::f11, {0x8500, 0x8700, 0x8900, 0x8B00}},
    {Key::f12, {0x8600, 0x8800, 0x8A00, 0x8C00}},
    {Key::tab, {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {Key::enter, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {Key::backspace, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
    {Key::escape, {0x011B, 0x011B, 0x011B, 0x0100}},
};

// The result indexes both KeyWords::words and first_scan in key_word, so all of them must keep the
// same column order.
int modifier_column(uint8_t m) {
    if (m & alt) return 3;
    if (m & ctrl) return 2;
    if (m & shift) return 1;
    return 0;
}

}  // namespace

uint16_t key_word(Key key, uint8_t modifiers) {
    int column = modifier_column(modifiers);
    if (key >= Key::f1 && key <= Key::f10) {
        static constexpr uint8_t first_scan[4] = {0x3B, 0x54, 0x5E, 0x68};
        // Relies on f1 to f10 being consecutive in Key: Shift-F3 is 54h + 2 = 56h, word 5600h.
        return uint16_t((first_scan[column] + (uint8_t(key) - uint8_t(Key::f1))) << 8);
    }
    for (const KeyWords& k : key_table)
        if (k.key == key) return k.words[column];
    return 0;
}

uint16_t byte_key_word(uint8_t b) {
    switch (b) {
    case 0x00: return 0x0300;  // Ctrl-2
    case 0x08: case 0x7F: return 0x0E08;
    case 0x09: return 0x0F09;
    case 0x0D: return 0x1C0D;
    case 0x1B: return 0x011B;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
    }
    // The switch has already taken 08h, 09h and 0Dh as keys of their own; 03h becomes c, scan 2Eh,
    // word 2E03h.
    if (b < 0x1B) return uint16_t(scan_of(uint8_t('a' + b - 1)) << 8 | b);  // Ctrl with a letter
    if (b >= 0x80) return b;  // a character with no key of its own
    return uint16_t(scan_of(b) << 8 | b);
}

uint16_t alt_key_word(uint8_t ch) {
    uint8_t scan = scan_of(ch);
    if (ch == ' ') return 0x3920;
    // Both 1 and ! have scan 02h, so either gives 7800h.
    if (scan >= 0x02 && scan <= 0x0D) return uint16_t((scan + 0x76) << 8);  // the digit row
    return uint16_t(scan << 8);
}

}  // namespace native
