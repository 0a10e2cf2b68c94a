/*
 * Checks, row by row, how one Windows console key event becomes the 16-bit word a PC's BIOS would
 * give for it. A table pairs the fields of an event with the word expected, and a single test
 * passes each row to console_key_word. No console is opened and no row depends on another, so rows
 * can be added in any order.
 */
#include "platform/windows/console_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    // A release gives 0, except that letting go of Alt with a character in the event gives that
    // character: 0xE9 becomes 0x0082.
    bool down;
    WORD vk;
    // One UTF-16 unit, so an emoji comes as two events: 0xD83D gives 0x00FD and 0xDE00 gives 0,
    // which makes one refused key, not two.
    WCHAR ch;
    DWORD state;
    // Scan code in the high byte, character in the low: 0x1E61 is scan code 1Eh with 'a', 61h.
    // Zero means the event gives no key.
    uint16_t word;
};

// The grey bit alone tells twin keys apart: VK_LEFT gives 0x4B00 without it and 0x4BE0 with it.
// AltGr rows spell out RIGHT_ALT_PRESSED with ctrl, since alt here is the left key only.
constexpr DWORD ctrl = LEFT_CTRL_PRESSED, alt = LEFT_ALT_PRESSED, shift = SHIFT_PRESSED, grey = ENHANCED_KEY;

// Key events as a console gives them, on a US layout, and the PC's words.
const Case cases[] = {
    {"a", true, 'A', L'a', 0, 0x1E61},
    {"A", true, 'A', L'A', shift, 0x1E41},
    {"Y", true, 'Y', L'Y', shift, 0x1559},
    {"1", true, '1', L'1', 0, 0x0231},
    {"blank", true, VK_SPACE, L' ', 0, 0x3920},
    {"a let go", false, 'A', L'a', 0, 0},
    {"Shift alone", true, VK_SHIFT, 0, shift, 0},
    {"Ctrl alone", true, VK_CONTROL, 0, ctrl, 0},
    {"Enter", true, VK_RETURN, L'\r', 0, 0x1C0D},
    {"grey Enter", true, VK_RETURN, L'\r', grey, 0xE00D},
    {"Ctrl-Enter", true, VK_RETURN, L'\n', ctrl, 0x1C0A},
    {"Backspace", true, VK_BACK, L'\b', 0, 0x0E08},
    {"Tab", true, VK_TAB, L'\t', 0, 0x0F09},
    {"Shift-Tab", true, VK_TAB, L'\t', shift, 0x0F00},
    {"Esc", true, VK_ESCAPE, 0x1B, 0, 0x011B},
    {"Esc without a character (Wine)", true, VK_ESCAPE, 0, 0, 0x011B},
    {"Ctrl-C as a key", true, 'C', 0x03, ctrl, 0x2E03},
    {"Ctrl-A", true, 'A', 0x01, ctrl, 0x1E01},
    {"Ctrl-2", true, '2', 0, ctrl, 0x0300},
    {"Ctrl-[", true, VK_OEM_4, 0x1B, ctrl, 0x011B},
    {"Alt-A", true, 'A', L'a', alt, 0x1E00},
    {"Alt-1", true, '1', L'1', alt, 0x7800},
    {"AltGr-@ (German)", true, 'Q', L'@', ctrl | RIGHT_ALT_PRESSED, 0x0340},
    {"keypad Left", true, VK_LEFT, 0, 0, 0x4B00},
    {"grey Left", true, VK_LEFT, 0, grey, 0x4BE0},
    {"grey Ctrl-Left", true, VK_LEFT, 0, grey | ctrl, 0x73E0},
    {"grey Alt-Left", true, VK_LEFT, 0, grey | alt, 0x9B00},
    {"grey Home", true, VK_HOME, 0, grey, 0x47E0},
    {"grey End", true, VK_END, 0, grey, 0x4FE0},
    {"grey Insert", true, VK_INSERT, 0, grey, 0x52E0},
    {"grey Delete", true, VK_DELETE, 0, grey, 0x53E0},
    {"keypad Delete", true, VK_DELETE, 0, 0, 0x5300},
    {"Page Down", true, VK_NEXT, 0, grey, 0x51E0},
    {"grey slash", true, VK_DIVIDE, L'/', grey, 0xE02F},
    {"F1", true, VK_F1, 0, 0, 0x3B00},
    {"Shift-F1", true, VK_F1, 0, shift, 0x5400},
    {"F10", true, VK_F10, 0, 0, 0x4400},
    {"F11", true, VK_F11, 0, 0, 0x8500},
    {"Ctrl-F12", true, VK_F12, 0, ctrl, 0x8A00},
    {"e acute", true, 0, 0xE9, 0, 0x0082},
    {"², FDh itself", true, 0, 0xB2, 0, 0x00FD},
    {"a character outside the PC's set: the refused one", true, 0, 0x20AC, 0, 0x00FD},
    {"a combining stroke", true, 0, 0x0338, 0, 0x00FD},
    {"a soft hyphen", true, 0, 0x00AD, 0, 0x00FD},
    {"an emoji's high half", true, 0, 0xD83D, 0, 0x00FD},
    {"an emoji's low half, which the high half stood for", true, 0, 0xDE00, 0, 0},
    {"AltGr-euro (German)", true, 'E', 0x20AC, ctrl | RIGHT_ALT_PRESSED, 0x00FD},
    {"Alt with keypad digits", true, VK_NUMPAD1, 0, alt, 0},
    {"their character as Alt is let go", false, VK_MENU, 0xE9, 0, 0x0082},
};

}  // namespace

TEST(ConsoleKeys, EventsBecomeThePcsKeyWords) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT lets the later rows run after a mismatch; the word is added in hex because gtest
        // prints the compared integers in decimal.
        EXPECT_EQ(windows::console_key_word(c.down, c.vk, c.ch, c.state), c.word) << std::hex << c.word;
    }
}
