// The key table of the line editor: what each BIOS key word and each byte
// of redirected input does.
#include "console/keys.h"

namespace {

// Control characters, by code; the ones without a command are stored and
// shown as their glyphs.
constexpr Action control_actions[32] = {
    Action::ignore,           // 00h
    Action::store,            // Ctrl-A
    Action::word_left,        // Ctrl-B, Ctrl-Left
    Action::stop,             // Ctrl-C
    Action::store,            // Ctrl-D
    Action::erase_to_end,     // Ctrl-E, Ctrl-End
    Action::word_right,       // Ctrl-F, Ctrl-Right
    Action::beep,             // Ctrl-G
    Action::backspace,        // Ctrl-H, Backspace
    Action::tab,              // Ctrl-I, Tab
    Action::no_op,            // Ctrl-J
    Action::home,             // Ctrl-K, Home
    Action::beep,             // Ctrl-L
    Action::accept,           // Ctrl-M, Enter
    Action::end,              // Ctrl-N, End
    Action::store,            // Ctrl-O
    Action::store,            // Ctrl-P
    Action::store,            // Ctrl-Q
    Action::toggle_insert,    // Ctrl-R, Ins
    Action::store,            // Ctrl-S
    Action::toggle_key_line,  // Ctrl-T
    Action::erase_line,       // Ctrl-U
    Action::store,            // Ctrl-V
    Action::store,            // Ctrl-W
    Action::store,            // Ctrl-X
    Action::store,            // Ctrl-Y
    Action::store,            // Ctrl-Z
    Action::erase_line,       // Esc
    Action::right,            // Ctrl-\, Right
    Action::left,             // Ctrl-], Left
    Action::beep,             // Ctrl-^
    Action::beep,             // Ctrl-_
};

// Keys without a character (character 00h, or E0h for the grey keys of the
// enhanced keyboard), by scan code. Scan codes not listed do nothing.
struct ScanRule {
    uint8_t first, last;
    Action action;
};
constexpr ScanRule scan_rules[] = {
    {0x00, 0x00, Action::stop},  // Ctrl-Break: key word 0000h
    {0x4B, 0x4B, Action::left},
    {0x4D, 0x4D, Action::right},
    {0x47, 0x47, Action::home},
    {0x4F, 0x4F, Action::end},
    {0x73, 0x73, Action::word_left},     // Ctrl-Left
    {0x74, 0x74, Action::word_right},    // Ctrl-Right
    {0x75, 0x75, Action::erase_to_end},  // Ctrl-End
    {0x53, 0x53, Action::del},
    {0x52, 0x52, Action::toggle_insert},
    {0x48, 0x48, Action::beep},  // Up
    {0x50, 0x50, Action::beep},  // Down
    {0x77, 0x77, Action::beep},  // Ctrl-Home
    {0x76, 0x76, Action::beep},  // Ctrl-PgDn
    {0x3B, 0x44, Action::ignore},  // F1 to F10
    {0x85, 0x86, Action::ignore},  // F11, F12
    {0x49, 0x49, Action::beep},  // PgUp
    {0x51, 0x51, Action::beep},  // PgDn
    {0x0F, 0x0F, Action::beep},  // Shift-Tab
    {0x03, 0x03, Action::beep},  // Ctrl-2
    {0x72, 0x72, Action::beep},  // Ctrl-PrtSc
    {0x84, 0x84, Action::beep},  // Ctrl-PgUp
    {0x54, 0x71, Action::beep},  // F1 to F10 with Shift, Ctrl, Alt
    {0x87, 0x8C, Action::beep},  // F11, F12 with Shift, Ctrl, Alt
    {0x10, 0x19, Action::beep},  // Alt-Q to Alt-P
    {0x1E, 0x26, Action::beep},  // Alt-A to Alt-L
    {0x2C, 0x32, Action::beep},  // Alt-Z to Alt-M
    {0x78, 0x83, Action::beep},  // Alt-1 to Alt-0, Alt-hyphen, Alt-=
};

Action scan_action(uint8_t scan) {
    for (const ScanRule& rule : scan_rules)
        if (scan >= rule.first && scan <= rule.last) return rule.action;
    return Action::ignore;
}

Keystroke character_keystroke(uint8_t ch) {
    if (ch < 0x20) return {control_actions[ch], ch};
    return {Action::store, ch};
}

}  // namespace

Keystroke keyboard_keystroke(uint16_t key_word) {
    uint8_t ch = uint8_t(key_word), scan = uint8_t(key_word >> 8);
    if (ch == 0x00 || (ch == 0xE0 && scan != 0)) return {scan_action(scan), 0};
    if (ch == 0xFD) return {Action::refuse, ch};
    return character_keystroke(ch);
}

Keystroke input_keystroke(uint8_t byte) {
    if (byte == 0x00) return {Action::store, 0xFE};
    if (byte == 0xFE) return {Action::refuse_with_beep, byte};
    return character_keystroke(byte);
}
