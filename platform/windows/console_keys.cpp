#include "platform/windows/console_keys.h"

#include <windows.h>

#include "platform/native/cp437.h"
#include "platform/native/key_words.h"

namespace windows {

using namespace native;  // the parts every native program shares

namespace {

Key named_key(uint16_t vk) {
    switch (vk) {
    case VK_UP: return Key::up;
    case VK_DOWN: return Key::down;
    case VK_LEFT: return Key::left;
    case VK_RIGHT: return Key::right;
    case VK_HOME: return Key::home;
    case VK_END: return Key::end;
    case VK_PRIOR: return Key::page_up;
    case VK_NEXT: return Key::page_down;
    case VK_INSERT: return Key::insert;
    case VK_DELETE: return Key::del;
    case VK_TAB: return Key::tab;
    case VK_RETURN: return Key::enter;
    case VK_BACK: return Key::backspace;
    case VK_ESCAPE: return Key::escape;
    default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F12) return Key(uint8_t(Key::f1) + (vk - VK_F1));
    return Key::none;
}

bool cursor_block(Key k) { return k >= Key::up && k <= Key::del; }

uint8_t modifiers_of(uint32_t state) {
    uint8_t m = 0;
    if (state & SHIFT_PRESSED) m |= shift;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) m |= ctrl;
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) m |= alt;
    return m;
}

bool low_surrogate(uint16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// A character with no key of its own: the PC's code for it, or the refused
// character when the PC lacks it. A character past U+FFFF comes as two
// events, and its high half stands for it.
uint16_t character_word(uint16_t ch) {
    if (ch < 0x80) return byte_key_word(uint8_t(ch));
    if (low_surrogate(ch)) return 0;
    int code = cp437_from_unicode(ch);
    return code < 0 ? refused_character_word : uint16_t(code);
}

}  // namespace

uint16_t console_key_word(bool down, uint16_t vk, uint16_t ch, uint32_t state) {
    if (!down) return vk == VK_MENU && ch ? character_word(ch) : 0;
    uint8_t mods = modifiers_of(state);
    bool enhanced = state & ENHANCED_KEY;
    // AltGr comes as Ctrl with right Alt: its character is what was typed.
    bool alt_gr = (mods & ctrl) && (state & RIGHT_ALT_PRESSED) && ch >= 0x20;
    Key key = named_key(vk);
    if (key == Key::enter && enhanced) {
        // The grey Enter of the numeric keypad.
        if (mods & alt) return 0xA600;
        return mods & ctrl ? 0xE00A : 0xE00D;
    }
    if (key != Key::none) {
        uint16_t word = key_word(key, mods);
        // The grey keys beside the keypad give E0h for a character, but not with Alt.
        if (enhanced && cursor_block(key) && !(mods & alt) && (word & 0xFF) == 0) word |= 0xE0;
        return word;
    }
    if (vk == VK_DIVIDE && enhanced && !(mods & (ctrl | alt))) return 0xE02F;
    if (ch == 0) {
        if ((mods & ctrl) && !(mods & alt) && vk == '2') return 0x0300;  // Ctrl-2 gives the NUL character
        return 0;
    }
    if ((mods & alt) && !alt_gr && ch < 0x80) return alt_key_word(uint8_t(ch));
    return character_word(ch);
}

}  // namespace windows
