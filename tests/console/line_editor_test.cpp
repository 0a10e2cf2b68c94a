// The line editor on the modelled PC: every key of its key table, the
// batch limit, and the BIOS functions it reads the keys with.
#include <gtest/gtest.h>

#include "console/line_editor.h"
#include "console/screen.h"
#include "platform/services.h"
#include "runtime/program.h"
#include "tests/support/run.h"

using virt::Machine;

namespace {

// A BIOS key word has the scan code in its high byte and the character in its low byte. These
// three keys yield no character, so their low byte is 0.
constexpr uint16_t key_home = 0x4700, key_right = 0x4D00, key_ins = 0x5200;

// The cast keeps a character above 7Fh in the range 80h to FFh where char is signed.
uint16_t key(char c) { return virt::ascii_key_word(uint8_t(c)); }

// Copies exactly line_length bytes, so a comparison checks the stored length along with the text
// and needs no terminator.
std::string shown(const LineEditor& e) { return std::string(reinterpret_cast<const char*>(e.line_text), e.line_length); }

// Drops trailing blanks, because row_text gives a screen row without them: the line "abc     "
// that Tab leaves is compared as "abc". An empty or all-blank line becomes "".
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Puts a line into a fresh editor through its own keys, so the screen
// shows it: typed, then Home and Right to the cursor, then Ins if asked.
void load(LineEditor& e, const std::string& line, int cursor, bool insert) {
    // The characters go in as ready-made store keystrokes and are put as one batch, so the key
    // table plays no part in building the text itself.
    e.begin();
    for (char c : line) e.press({Action::store, uint8_t(c)});
    e.put_batch();
    e.press(keyboard_keystroke(key_home));
    // The cursor must not exceed the length of the line: Right at the end types a blank, so a
    // larger number would lengthen the line under test.
    for (int i = 0; i < cursor; ++i) e.press(keyboard_keystroke(key_right));
    // Ins has to come last. Home and Right both switch insert mode off, so an earlier Ins would be
    // undone by the moves.
    if (insert) e.press(keyboard_keystroke(key_ins));
}

// Runs f on a cleared screen and ends the program normally.
template <typename F>
void on_screen(Machine& m, F f) {
    // Clearing first puts the line's first character in row 1, column 1, which the screen checks
    // rely on. What a test wants to know of the running program has to be read inside f, before
    // end_program.
    test::run_main(m, [&] {
        clear_screen();
        f();
        end_program(0);
    });
}

}  // namespace

// Each row loads a line with a cursor and an insert mode, presses one key and compares the text,
// cursor, mode, beeps, outcome and screen with what the row expects.
TEST(LineEditor, EachKeyChangesTheLineAsItsRowOfTheKeyTableSays) {
    // The fields up to insert are the state that load builds, and those from line_after on are the
    // state after the one key.
    struct Case {
        const char* name;
        // Has the name of the helper key(), which the rows below can still call because they stand
        // outside the struct.
        uint16_t key;
        std::string line;
        int cursor;
        bool insert;
        std::string line_after;
        int cursor_after;
        bool insert_after;
        // True stands for exactly one beep, since the check compares the count with 1 or 0.
        bool beeps;
        // The default lets a row leave the outcome out; the rows for keys that end the entry name
        // accepted or stopped.
        Outcome outcome = Outcome::editing;
    };
    using O = Outcome;
    // Names for the two bool columns, so that insert mode and beeps can be told apart in a row.
    const bool on = true, off = false, beep = true, quiet = false;
    // The scan code can decide what a low byte means: 4BE0h is the grey Left key, but 00E0h is the
    // character E0h. Tab goes to the next multiple of 8, so from 3 it yields five blanks and from
    // 13 three; with insert off they replace "defgh", with insert on they push it right. Cursor
    // moves switch insert mode off, while Backspace, Del and Tab keep it. Literals such as "\x0F"
    // "b" are split because a hex escape would take the b as another digit.
    const Case cases[] = {
        {"character, overwrite", key('x'), "abc", 1, off, "axc", 2, off, quiet},
        {"character, insert", key('x'), "abc", 1, on, "axbc", 2, on, quiet},
        {"character at the end", key('x'), "ab", 2, off, "abx", 3, off, quiet},
        {"character E0h without a scan code", 0x00E0, "ab", 2, off, "ab\xE0", 3, off, quiet},
        {"Ctrl-Backspace's 7Fh", 0x0E7F, "ab", 2, off, "ab\x7F", 3, off, quiet},
        {"FDh typed is refused", 0x00FD, "abc", 1, on, "abc", 1, on, quiet},
        {"Ctrl-A", 0x1E01, "ab", 2, on, "ab\x01", 3, on, quiet},
        {"Ctrl-D", 0x2004, "ab", 2, off, "ab\x04", 3, off, quiet},
        {"Ctrl-O", 0x180F, "ab", 0, off, "\x0F" "b", 1, off, quiet},
        {"Ctrl-P", 0x1910, "ab", 2, off, "ab\x10", 3, off, quiet},
        {"Ctrl-Q", 0x1011, "ab", 2, off, "ab\x11", 3, off, quiet},
        {"Ctrl-S", 0x1F13, "ab", 2, off, "ab\x13", 3, off, quiet},
        {"Ctrl-V", 0x2F16, "ab", 2, off, "ab\x16", 3, off, quiet},
        {"Ctrl-W", 0x1117, "ab", 2, off, "ab\x17", 3, off, quiet},
        {"Ctrl-X", 0x2D18, "ab", 2, off, "ab\x18", 3, off, quiet},
        {"Ctrl-Y", 0x1519, "ab", 2, off, "ab\x19", 3, off, quiet},
        {"Ctrl-Z", 0x2C1A, "ab", 1, on, "a\x1A" "b", 2, on, quiet},
        {"Enter", 0x1C0D, "abc", 1, on, "abc", 1, off, quiet, O::accepted},
        {"Ctrl-M", 0x320D, "abc", 1, off, "abc", 1, off, quiet, O::accepted},
        {"Ctrl-C", 0x2E03, "abc", 1, on, "abc", 1, off, quiet, O::stopped},
        {"Ctrl-Break", 0x0000, "abc", 1, on, "abc", 1, off, quiet, O::stopped},
        {"Left", 0x4B00, "abc", 2, on, "abc", 1, off, quiet},
        {"Left at 0", 0x4B00, "abc", 0, on, "abc", 0, off, quiet},
        {"Ctrl-]", 0x1B1D, "abc", 2, off, "abc", 1, off, quiet},
        {"grey Left", 0x4BE0, "abc", 2, off, "abc", 1, off, quiet},
        {"Right", 0x4D00, "abc", 1, on, "abc", 2, off, quiet},
        {"Right at the end types a blank", 0x4D00, "abc", 3, on, "abc ", 4, off, quiet},
        {"Ctrl-\\", 0x2B1C, "abc", 1, off, "abc", 2, off, quiet},
        {"Home", 0x4700, "abc", 2, on, "abc", 0, off, quiet},
        {"Ctrl-K", 0x250B, "abc", 2, off, "abc", 0, off, quiet},
        {"End", 0x4F00, "abc", 1, on, "abc", 3, off, quiet},
        {"Ctrl-N", 0x310E, "abc", 0, off, "abc", 3, off, quiet},
        {"Ctrl-Left from the end", 0x7300, "ab, cd", 6, on, "ab, cd", 4, off, quiet},
        {"Ctrl-Left from a word's start", 0x7300, "ab, cd", 4, off, "ab, cd", 0, off, quiet},
        {"Ctrl-Left inside a word", 0x7300, "ab, cd", 5, off, "ab, cd", 4, off, quiet},
        {"Ctrl-B", 0x3002, "ab cd", 3, off, "ab cd", 0, off, quiet},
        {"Ctrl-Right from the start", 0x7400, "ab, cd", 0, on, "ab, cd", 4, off, quiet},
        {"Ctrl-Right from the last word", 0x7400, "ab, cd", 4, off, "ab, cd", 6, off, quiet},
        {"Ctrl-Right inside a word", 0x7400, "ab, cd", 1, off, "ab, cd", 4, off, quiet},
        {"Ctrl-F from a blank", 0x2106, "ab cd", 2, off, "ab cd", 3, off, quiet},
        {"Ctrl-End", 0x7500, "abcdef", 2, on, "ab", 2, off, quiet},
        {"Ctrl-E", 0x1205, "abcdef", 2, off, "ab", 2, off, quiet},
        {"Esc", 0x011B, "abc", 2, on, "", 0, off, quiet},
        {"Ctrl-U", 0x1615, "abc", 2, off, "", 0, off, quiet},
        {"Ctrl-J", 0x240A, "abc", 1, on, "abc", 1, off, quiet},
        {"Backspace", 0x0E08, "abc", 2, on, "ac", 1, on, quiet},
        {"Backspace at 0 takes the character under the cursor", 0x0E08, "abc", 0, off, "bc", 0, off, quiet},
        {"Backspace on an empty line", 0x0E08, "", 0, off, "", 0, off, quiet},
        {"Ctrl-H", 0x2308, "abc", 3, off, "ab", 2, off, quiet},
        {"Del", 0x5300, "abc", 1, on, "ac", 1, on, quiet},
        {"Del at the end", 0x5300, "abc", 3, off, "abc", 3, off, quiet},
        {"Tab at 3, overwrite", 0x0F09, "abcdefgh", 3, off, "abc     ", 8, off, quiet},
        {"Tab at 3, insert", 0x0F09, "abcdefgh", 3, on, "abc     defgh", 8, on, quiet},
        {"Ctrl-I at 0", 0x1709, "", 0, off, "        ", 8, off, quiet},
        {"Tab at 13 goes to 16", 0x0F09, "abcdefghijklm", 13, off, "abcdefghijklm   ", 16, off, quiet},
        {"Ins", 0x5200, "abc", 1, off, "abc", 1, on, quiet},
        {"Ins again", 0x5200, "abc", 1, on, "abc", 1, off, quiet},
        {"Ctrl-R", 0x1312, "abc", 1, off, "abc", 1, on, quiet},
        {"Ctrl-T", 0x1414, "abc", 1, on, "abc", 1, on, quiet},
        {"Ctrl-G", 0x2207, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-L", 0x260C, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-^", 0x071E, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-_", 0x0C1F, "abc", 1, on, "abc", 1, on, beep},
        {"Up", 0x4800, "abc", 1, on, "abc", 1, on, beep},
        {"Down", 0x5000, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-Home", 0x7700, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-PgDn", 0x7600, "abc", 1, on, "abc", 1, on, beep},
        {"F1", 0x3B00, "abc", 1, on, "abc", 1, on, quiet},
        {"F10", 0x4400, "abc", 1, on, "abc", 1, on, quiet},
        {"F11", 0x8500, "abc", 1, on, "abc", 1, on, quiet},
        {"F12", 0x8600, "abc", 1, on, "abc", 1, on, quiet},
        {"PgUp", 0x4900, "abc", 1, on, "abc", 1, on, beep},
        {"PgDn", 0x5100, "abc", 1, off, "abc", 1, off, beep},
        {"Shift-Tab", 0x0F00, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-2", 0x0300, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-PrtSc", 0x7200, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-PgUp", 0x8400, "abc", 1, on, "abc", 1, on, beep},
        {"Shift-F1", 0x5400, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-F1", 0x5E00, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-F10", 0x7100, "abc", 1, on, "abc", 1, on, beep},
        {"Shift-F11", 0x8700, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-F12", 0x8C00, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-Q", 0x1000, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-P", 0x1900, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-A", 0x1E00, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-L", 0x2600, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-Z", 0x2C00, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-M", 0x3200, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-1", 0x7800, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-0", 0x8100, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-hyphen", 0x8200, "abc", 1, on, "abc", 1, on, beep},
        {"Alt-=", 0x8300, "abc", 1, on, "abc", 1, on, beep},
        {"Ctrl-Up does nothing", 0x8D00, "abc", 1, on, "abc", 1, on, quiet},
        {"Alt-Enter does nothing", 0x1C00, "abc", 1, on, "abc", 1, on, quiet},
        {"Alt-Esc does nothing", 0x0100, "abc", 1, on, "abc", 1, on, quiet},
        {"Alt-Backspace does nothing", 0x0E00, "abc", 1, off, "abc", 1, off, quiet},
        {"FEh with Alt and the numeric pad", 0x00FE, "ab", 2, off, "ab\xFE", 3, off, quiet},
        {"FFh with Alt and the numeric pad", 0x00FF, "ab", 1, off, "a\xFF", 2, off, quiet},
        {"E1h with a scan code: a national key", 0x0CE1, "ab", 2, off, "ab\xE1", 3, off, quiet},
        {"an accented letter with a scan code", 0x1A82, "ab", 2, on, "ab\x82", 3, on, quiet},
        {"FFh with a scan code", 0x35FF, "ab", 0, on, "\xFF" "ab", 1, on, quiet},
    };
    // Machine and editor are made anew for each row, so no insert mode, text or beep count carries
    // over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        LineEditor e{};
        Outcome outcome{};
        int beeps = 0;
        uint8_t col = 0;
        on_screen(m, [&] {
            load(e, c.line, c.cursor, c.insert);
            // Taken after load, so the difference below holds the beeps of the tested key alone.
            int before = virt::current().beeps;
            outcome = e.press(keyboard_keystroke(c.key));
            // A stored character may still be waiting in the batch; this brings it into the line
            // and onto the screen before the checks. For a key that stores nothing it must change
            // nothing.
            e.put_batch();
            beeps = virt::current().beeps - before;
            col = cursor_col();
        });
        EXPECT_EQ(shown(e), c.line_after);
        EXPECT_EQ(e.cursor_index, c.cursor_after);
        EXPECT_EQ(e.insert_mode, c.insert_after);
        EXPECT_EQ(beeps, c.beeps ? 1 : 0);
        EXPECT_EQ(outcome, c.outcome);
        // The screen follows the line: its text on row 1, the cursor at its place.
        EXPECT_EQ(m.row_text(1), trimmed(c.line_after));
        // cursor_index counts from 0 and cursor_col from 1. The longest line here has 16
        // characters, so none wraps and the sum holds: after Tab from 13 the index is 16 and the
        // column 17.
        EXPECT_EQ(col, c.cursor_after + 1);
    }
}

// The room is worked out for the batch as a whole: however many of its characters do not fit,
// there is one beep.
TEST(LineEditor, ABatchThatWouldPass255CharactersKeepsWhatFitsAndBeepsOnce) {
    struct Case {
        size_t line;
        int cursor;
        bool insert;
        size_t batch;
        std::string line_after;
        int cursor_after;
        int beeps;
    };
    // The first 250 characters of a full line, to which five more can be added.
    const std::string a250(250, 'a');
    // From 250, five characters reach 255 without a beep and a sixth is refused with one. From
    // 240, 15 of 16 fit. When overwriting, the limit is the distance from the cursor to 255: at
    // 250 five characters are replaced and eleven refused. When inserting, it is the room left in
    // the line: 255 - 250 = 5 go in at 10, the cursor ends at 15 and all 250 old characters stay.
    // In a full line nothing can be inserted, so text and cursor stay as they were.
    const Case cases[] = {
        {250, 250, false, 5, a250 + "bbbbb", 255, 0},
        {250, 250, false, 6, a250 + "bbbbb", 255, 1},
        {240, 240, false, 16, std::string(240, 'a') + std::string(15, 'b'), 255, 1},
        {255, 255, false, 1, std::string(255, 'a'), 255, 1},
        // Overwriting inside a full line lengthens nothing, so it all fits.
        {255, 0, false, 16, std::string(16, 'b') + std::string(239, 'a'), 16, 0},
        {255, 250, false, 16, a250 + "bbbbb", 255, 1},
        // Inserting fills the room left and keeps the text after the cursor.
        {250, 10, true, 16, std::string(10, 'a') + "bbbbb" + std::string(240, 'a'), 15, 1},
        {255, 10, true, 3, std::string(255, 'a'), 10, 1},
    };
    for (const Case& c : cases) {
        Machine m;
        LineEditor e{};
        int beeps = 0;
        on_screen(m, [&] {
            load(e, std::string(c.line, 'a'), c.cursor, c.insert);
            // Read after load, which itself types up to 255 characters.
            int before = virt::current().beeps;
            // No put_batch between the presses: the characters have to arrive together for the
            // single beep to mean anything.
            for (size_t i = 0; i < c.batch; ++i) e.press({Action::store, 'b'});
            e.put_batch();
            beeps = virt::current().beeps - before;
        });
        // Reads as line@cursor+batch, for example 250@250+6, and tells the rows apart in a failure
        // message.
        std::string name = std::to_string(c.line) + "@" + std::to_string(c.cursor) + "+" + std::to_string(c.batch);
        EXPECT_EQ(shown(e), c.line_after) << name;
        EXPECT_EQ(e.cursor_index, c.cursor_after) << name;
        EXPECT_EQ(beeps, c.beeps) << name;
    }
}

// A redirected byte has no scan code, so input_keystroke must settle its action from the byte
// alone. Control bytes edit the line as their keys do, and E0h and FFh are plain characters.
TEST(LineEditor, RedirectedInputBytesCountAsTyped) {
    struct Case {
        uint8_t byte;
        Action action;
        // Compared for store and refuse_with_beep; in the other rows the 0 is a filler.
        uint8_t ch;
    };
    const Case cases[] = {
        {0x00, Action::store, 0xFE},  // a byte 0 is kept as FEh
        {0xFE, Action::refuse_with_beep, 0xFE},  // a byte 0 read is FEh, so FEh itself is refused
        {0xFD, Action::store, 0xFD},  // dropped only when typed at the keyboard
        {0x0D, Action::accept, 0},
        {0x0A, Action::no_op, 0},
        {0x03, Action::stop, 0},
        {0x1B, Action::erase_line, 0},
        {0x1D, Action::left, 0},
        {0x01, Action::store, 0x01},
        {0xFF, Action::store, 0xFF},
        {0xE0, Action::store, 0xE0},
        {'Y', Action::store, 'Y'},
    };
    for (const Case& c : cases) {
        Keystroke k = input_keystroke(c.byte);
        // Printed as a number, because a uint8_t would come out as a raw character, unreadable for
        // control bytes.
        EXPECT_EQ(k.action, c.action) << int(c.byte);
        if (c.action == Action::store || c.action == Action::refuse_with_beep) {
            EXPECT_EQ(k.ch, c.ch) << int(c.byte);
        }
    }
}

// INT 16h reads a key with function 00h and looks for one with 01h; 10h and 11h do the same for
// the enhanced keyboard. The program must use the pair that fits the machine and leave the other
// alone.
TEST(LineEditor, ReadsKeysWithTheFunctionsTheBiosHas) {
    for (bool enhanced : {false, true}) {
        Machine m;
        m.enhanced_keyboard = enhanced;
        // The second word is Enter, which accepts the line and lets read_line return.
        m.type_later({key('Y'), 0x1C0D});
        LineEditor e{};
        on_screen(m, [&] { read_line(e); });
        EXPECT_EQ(shown(e), "Y");
        // Comparing with the flag checks both directions: the enhanced functions are called on an
        // enhanced machine and not at all on the other.
        EXPECT_EQ(m.count_calls(0x16, 0x10) > 0, enhanced);
        EXPECT_EQ(m.count_calls(0x16, 0x11) > 0, enhanced);
        EXPECT_EQ(m.count_calls(0x16, 0x00) > 0, !enhanced);
        EXPECT_EQ(m.count_calls(0x16, 0x01) > 0, !enhanced);
    }
}

// lost_typed is judged from the whole run of keys, not from the final text: the line can look
// complete and still have lost something.
TEST(LineEditor, ALineKnowsWhetherItLostACharacterTypedIntoIt) {
    // Keys as a user types them; whether the line they leave is still what
    // was typed, or lost a character on the way. Refused blanks lose nothing
    // as long as they stay trailing blanks of an unquoted line.
    const std::string blanks254(254, ' ');
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        bool lost;
    };
    // Turns text into the key words of its characters and appends further keys. The unsigned loop
    // variable keeps characters above 7Fh positive.
    auto text = [](const std::string& s, std::vector<uint16_t> then = {}) {
        std::vector<uint16_t> k;
        for (unsigned char c : s) k.push_back(virt::ascii_key_word(c));
        k.insert(k.end(), then.begin(), then.end());
        return k;
    };
    // Puts editing keys before a text, which text() cannot do as it adds them after it. The first
    // list is taken by value, so the caller's copy stays unchanged.
    auto join = [](std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const uint16_t left = 0x4B00, up = 0x4800, esc = 0x011B, backspace = 0x0E08, ctrl_t = 0x1414, tab = 0x0F09;
    // The limit is 255 characters. 240 blanks, Y and 14 blanks fill the line, so the N and O after
    // them are lost, while a 15th blank is refused without loss. 254 blanks and N fill it too: one
    // more blank loses nothing until Left, Backspace, Esc, Tab or Right follows. A refused blank
    // counts as lost if the line holds a double quote, open or closed. Up and Ctrl-T leave the
    // verdict alone. A dropped FDh counts as lost even after Esc has erased the line.
    const Case cases[] = {
        {"Y alone", text("Y"), false},
        {"255 characters", text(std::string(255, 'a')), false},
        {"a 256th letter", text(std::string(256, 'a')), true},
        {"a letter after 240 blanks, Y and 14 blanks", text(std::string(240, ' ') + "Y" + std::string(14, ' ') + "NO"), true},
        {"240 blanks, Y and 15 blanks", text(std::string(240, ' ') + "Y" + std::string(15, ' ')), false},
        {"Y and 300 blanks", text("Y" + std::string(300, ' ')), false},
        {"Y and blanks past the end, then Up and Ctrl-T", text("Y" + std::string(260, ' '), {up, ctrl_t}), false},
        {"a full line, Ins at its front and N", text("Y" + blanks254, {key_home, key_ins, key('N')}), true},
        {"a blank refused at the end",
         text(blanks254 + "N "), false},
        {"a blank refused, then Left", text(blanks254 + "N ", {left}), true},
        {"a blank refused, then Backspace", text(blanks254 + "Y ", {backspace}), true},
        {"a blank refused, then Esc", text(blanks254 + "N ", {esc}), true},
        {"a blank refused, then Tab", text(blanks254 + "Y ", {tab}), true},
        {"a blank refused, then Right", text(blanks254 + "Y ", {key_right}), true},
        {"a blank refused after an open double quote", text(std::string(253, ' ') + "\"Y "), true},
        {"a blank refused after a quoted Y", text(std::string(252, ' ') + "\"Y\" "), true},
        {"FDh typed", {0x00FD, key('Y')}, true},
        {"FDh typed, then erased with Esc", {0x00FD, esc, key('Y')}, true},
        {"editing keys where they do nothing", join({backspace, left, key_home, 0x4F00, 0x5300}, text("Y")), false},
        {"Right at the end of a full line", text("Y" + blanks254, {key_right}), false},
    };
    for (const Case& c : cases) {
        // Typed puts every key before the next one arrives; pasted leaves all keys to a single put
        // at the end. The verdict has to be the same both ways.
        for (bool one_at_a_time : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (one_at_a_time ? ", typed" : ", pasted"));
            Machine m;
            LineEditor e{};
            on_screen(m, [&] {
                e.begin();
                for (uint16_t k : c.keys) {
                    e.press(keyboard_keystroke(k));
                    if (one_at_a_time) e.put_batch();
                }
                e.put_batch();
                // The key lists hold no Enter, so the line is accepted by a direct call, after the
                // last batch is in and before lost_typed is read.
                e.accept();
            });
            EXPECT_EQ(e.lost_typed, c.lost);
        }
    }
}
