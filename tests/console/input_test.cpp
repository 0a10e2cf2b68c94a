// The prompted answer input on the modelled PC: the prompt, the items and
// the redo, editing on the screen, Break, redirected input and output.
#include <gtest/gtest.h>

#include <optional>

#include "base/string_space.h"
#include "console/input.h"
#include "console/parse_item.h"
#include "console/screen.h"
#include "runtime/program.h"
#include "tests/support/letters.h"
#include "tests/support/run.h"

using test::letters;
using virt::Machine;

namespace {

constexpr const char* prompt = "Do you wish to continue";
constexpr const char* shown_prompt = "Do you wish to continue? ";
constexpr PromptFormat answer_format = {0x00};

// BIOS key words: the scan code in the high byte, the character in the low byte, which is 0 for
// the cursor keys. Ctrl-Break arrives as a word of 0.
constexpr uint16_t enter = 0x1C0D, esc = 0x011B, ctrl_u = 0x1615, ctrl_c = 0x2E03, ctrl_break = 0x0000,
                   ctrl_t = 0x1414, left = 0x4B00, right = 0x4D00, home = 0x4700, end = 0x4F00,
                   ins = 0x5200, backspace = 0x0E08, ctrl_left = 0x7300, ctrl_right = 0x7400, ctrl_end = 0x7500;

using Keys = std::vector<uint16_t>;

// Turns the text into key words and puts the keys of then behind them, so that one call can give a
// typed text with its Enter.
Keys keys(const std::string& text, Keys then = {}) {
    Keys k;
    for (unsigned char c : text) k.push_back(virt::ascii_key_word(c));
    k.insert(k.end(), then.begin(), then.end());
    return k;
}

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keys typed one by one, each as the program waits for it.
void type(Machine& m, const Keys& k) { m.later_keys.insert(m.later_keys.end(), k.begin(), k.end()); }

// Keys typed in groups: each group lands in the BIOS buffer at once when
// the program waits with an empty buffer; look sees the machine first.
void script(Machine& m, std::vector<Keys> groups, std::function<void(Machine&)> look = {}) {
    // The lambda keeps its own place in the groups between calls. A poll that does not wait gets
    // nothing, so a group arrives only once the program has used up the one before. Because look
    // runs ahead of the delivery, its n-th call sees what the first n - 1 groups did. A wait after
    // the last group throws instead of hanging the test.
    m.poll_keys = [groups = std::move(groups), look, next = size_t(0)](Machine& vm, bool wait) mutable {
        if (!wait) return;
        if (look) look(vm);
        if (next == groups.size()) throw virt::KeyboardExhausted{};
        for (uint16_t w : groups[next++]) vm.key_buffer.push_back(w);
    };
}

struct Asked {
    int exit_code = -1;
    bool returned = false;
    bool as_typed = false;  // what input_answer gave: the line lost nothing typed
    Text answer;
    std::string text() const { return std::string(reinterpret_cast<const char*>(answer.data), answer.length); }
};

// Asks for the answer on a cleared screen, as the patch procedure does;
// before runs first, after runs once the answer is in.
Asked ask(Machine& m, std::function<void()> before = {}, std::function<void()> after = {},
          const PromptFormat& format = answer_format) {
    Asked a;
    a.exit_code = test::run_main(m, [&] {
        clear_screen();
        if (before) before();
        a.as_typed = input_answer(literal(prompt), format, a.answer);
        a.returned = true;
        if (after) after();
        end_program(0);
    });
    return a;
}

std::vector<std::string> rows(const Machine& m, int n) { return test::screen_rows(m, n); }

TextView view_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size())}; }

}  // namespace

TEST(Input, PromptAndQuestionMarkTakeColumns1To25AndTheTextStartsIn26) {
    Machine m;
    uint8_t row = 9, col = 9;
    // With a single group look is called once, at the wait for the first key, so row and col hold
    // the cursor as the prompt left it. Their start value 9 matches neither expected number.
    script(m, {keys("Y", {enter})}, [&](Machine& vm) {
        row = vm.cursor_row();
        col = vm.cursor_col();
    });
    Asked a = ask(m);
    EXPECT_EQ(a.text(), "Y");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 25);  // column 26, counted from 0
    // The cell is addressed from 1 and holds the attribute 07h in the high byte and the character
    // 59h, a Y, in the low byte.
    EXPECT_EQ(m.cell(1, 26), 0x0759);
    EXPECT_EQ(rows(m, 2), (std::vector<std::string>{"Do you wish to continue? Y", ""}));
    EXPECT_EQ(m.cursor_row(), 1);  // the line was ended
    EXPECT_EQ(m.cursor_col(), 0);
}

TEST(Input, TheLineGivesOneTextItemOrIsRefusedWithRedoFromStart) {
    struct Case {
        std::string typed;
        std::optional<std::string> answer;  // none: refused
    };
    const Case cases[] = {
        {"  Y  ", "Y"},
        {"", ""},
        {"   ", ""},
        {"y", "y"},
        {"Yes", "Yes"},
        {"\"Y\"", "Y"},
        {"\"Y", "Y"},
        {"  \"Y\"   ", "Y"},
        {"\" Y \"", " Y "},
        {"Y\"", "Y\""},
        {"\"Y,N\"", "Y,N"},
        {"Y,N", std::nullopt},
        {"Y,", std::nullopt},
        {",Y", std::nullopt},
        {"\"Y\",", std::nullopt},
        {"\"Y\"x", std::nullopt},
        {"\"Y\" x", std::nullopt},
        // Control characters that the editor keeps are part of the item.
        {"\x01Y", "\x01Y"},
        {"Y\x01", "Y\x01"},
        {"\x04Y", "\x04Y"},
        {"Y\x0F", "Y\x0F"},
        {"\x1AY", "\x1AY"},
        {"Y\x1A", "Y\x1A"},
        {" \x1A Y", "\x1A Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Machine m;
        Keys typed = keys(c.typed, {enter});
        // A refused line is asked again, so the case needs a second, acceptable line; without it
        // the program would wait for keys that do not come.
        if (!c.answer) typed = typed + keys("ok", {enter});
        type(m, typed);
        Asked a = ask(m);
        // The rows are compared without trailing blanks, so the expected row loses them too,
        // including the blank that ends the prompt when nothing is typed.
        std::string first = shown_prompt + c.typed;
        while (!first.empty() && first.back() == ' ') first.pop_back();
        if (c.answer) {
            EXPECT_EQ(a.text(), *c.answer);
            EXPECT_EQ(rows(m, 3), (std::vector<std::string>{first, "", ""}));
        } else {
            EXPECT_EQ(a.text(), "ok");
            // A refusal leaves an empty row, then the message, and the new prompt starts on the
            // fourth row.
            EXPECT_EQ(rows(m, 5), (std::vector<std::string>{first, "", "Redo from start",
                                                            "Do you wish to continue? ok", ""}));
        }
    }
}

TEST(Input, OnlyBlankTabAndLineFeedAreBlanksBeforeAnItemAndOnlyBlanksAreTrimmedAfter) {
    struct Case {
        std::string line;
        std::string item;
    };
    const Case cases[] = {
        {" \t\nY", "Y"},       {"\tY", "Y"},          {"\nY", "Y"},
        {"\x0BY", "\x0BY"},    {"\x0CY", "\x0CY"},   {"\rY", "\rY"},
        {"\x01Y", "\x01Y"},    {"\xFFY", "\xFFY"},   {"Y   ", "Y"},
        {"Y\t", "Y\t"},        {"Y\n", "Y\n"},       {"Y \t ", "Y \t"},
        {"\t\"Y\"\n", "Y"},   {"Y\x1A ", "Y\x1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The parser is called directly because the editor does not pass such bytes on as they
        // are: it spreads a tab into blanks and drops a line feed.
        TextItem item = parse_text_item(view_of(c.line), 0);
        // start and length index the line itself. For a tab, a quoted Y and a line feed the item
        // starts at 2 with length 1, inside the quotes. In the case with Y, blank, tab, blank the
        // trim takes the last blank and stops at the tab.
        EXPECT_EQ(c.line.substr(item.start, item.length), c.item);
        // next at the end of the line means that nothing is left over, such as a comma and a
        // second item, that would have the line refused.
        EXPECT_EQ(item.next, c.line.size());
    }
}

TEST(Input, RefusedLinesAgainAndAgainDoNotUseUpTheStringSpace) {
    Machine m;
    Keys typed;
    for (int i = 0; i < 6; ++i) typed = typed + keys("Y,N", {enter});
    type(m, typed + keys("Y", {enter}));
    Asked a = ask(m, [] { string_space_reset(64); });
    EXPECT_EQ(a.text(), "Y");
    // Each refused round takes three rows: the prompt with its line, an empty row and the message.
    // Six rounds fill 18 rows, so the accepted line stands on row 19.
    EXPECT_EQ(m.row_text(19), "Do you wish to continue? Y");
}

TEST(Input, ManyRefusedLinesFillTheStringSpaceAndCompactionMovesTheLiveBlocksDown) {
    // A live text above a released block: each compaction must move it
    // down and tell its owner where it went.
    Machine m;
    Keys typed;
    // Each line has 42 characters, so the twelve refused ones bring 504 bytes to a space of 160
    // and released blocks must be reused.
    for (int i = 0; i < 12; ++i) typed = typed + keys(letters(40) + ",N", {enter});
    type(m, typed + keys("Y", {enter}));
    static Text below, kept;
    const uint8_t* kept_at = nullptr;
    std::string kept_after;
    Asked a = ask(
        m,
        [&] {
            string_space_reset(160);
            text_assign(below, literal("released before the input"));
            text_assign(kept, literal("kept all along"));
            // The address is taken while the block below is still in place, so that the comparison
            // at the end can show the move.
            kept_at = kept.data;
            text_clear(below);
        },
        [&] { kept_after = std::string(reinterpret_cast<const char*>(kept.data), kept.length); });
    EXPECT_EQ(a.text(), "Y");
    EXPECT_EQ(kept_after, "kept all along");
    EXPECT_LT(kept.data, kept_at);  // moved down over the released block
    EXPECT_EQ(m.row_text(22), "Redo from start");
    // Twelve rounds of three rows and the last prompt need 37 rows, so the screen has scrolled.
    // The accepted line ends on row 23, with the cursor on the row below it.
    EXPECT_EQ(m.row_text(23), "Do you wish to continue? Y");
}

TEST(Input, AnErrorWhileTakingTheItemIsShownAndTheLineAskedAgain) {
    // A small string space holds "Y" but not a 60-byte item.
    Machine m;
    std::string long_item = letters(60);
    type(m, keys(long_item, {enter}) + keys("Y", {enter}));
    Asked a = ask(m, [] { string_space_reset(64); });
    // Unlike the same error elsewhere, this one does not end the program: the input comes back
    // with the second line's answer.
    EXPECT_TRUE(a.returned);
    EXPECT_EQ(a.text(), "Y");
    std::string first = shown_prompt + long_item;
    // The prompt and the item make 25 + 60 = 85 characters, so five of them wrap onto row 2 before
    // the empty row and the two messages.
    EXPECT_EQ(rows(m, 7), (std::vector<std::string>{first.substr(0, 80), first.substr(80), "",
                                                    "Out of string space", "Redo from start",
                                                    "Do you wish to continue? Y", ""}));
}

TEST(Input, AfterAnItemsErrorTheTrapIsGoneAndALaterErrorIsReported) {
    // The first line's item does not fit in the small space; the input then
    // ends before the next line's CR, which must be the fatal report, not
    // the trap of the line before.
    Machine m;
    m.redirect_stdin(letters(60) + "\r" + "Y");
    m.redirect_stdout();
    Asked a = ask(m, [] { string_space_reset(64); });
    EXPECT_FALSE(a.returned);
    EXPECT_EQ(a.exit_code, 1);
    EXPECT_EQ(m.stdout_bytes, shown_prompt + letters(60) + "\r\n\r\nOut of string space\r\nRedo from start\r\n" +
                                  shown_prompt + "\r\nInput past end of file in module FILTMEND at address 1010:0000\r\n");
}

TEST(Input, TheAnswerIsAllThatTheInputLeavesInTheStringSpace) {
    // As much room is left after the input as after storing the same answer
    // directly: the item taken from the line is given back.
    auto room_after = [](std::function<void(Text&)> store) {
        Machine m;
        type(m, keys("a fairly long answer", {enter}));
        static Text answer;
        static Text filler[200];
        int blocks = -1;
        test::run_main(m, [&] {
            clear_screen();
            string_space_reset(512);
            answer = Text{};
            store(answer);
            blocks = 0;
            for (Text& t : filler) {
                t = Text{};
                if (!space_allocate(t, 8)) break;
                ++blocks;
            }
            end_program(0);
        });
        return blocks;
    };
    int direct = room_after([](Text& t) { text_assign(t, literal("a fairly long answer")); });
    int asked = room_after([](Text& t) { input_answer(literal(prompt), answer_format, t); });
    EXPECT_GT(direct, 0);
    EXPECT_EQ(asked, direct);
}

TEST(Input, BothRedirectedTheEditingLeavesTheScreensCursorAlone) {
    // Nothing is echoed, so a Backspace has no cell to step back over: the
    // cursor stays where the clear left it, and DOS goes on there.
    Machine m;
    m.redirect_stdin("ab\x08Y\r");
    m.redirect_stdout();
    Asked a = ask(m);
    EXPECT_EQ(a.text(), "aY");
    EXPECT_EQ(m.cursor_row(), 0);
    EXPECT_EQ(m.cursor_col(), 0);
}

TEST(Input, ABreakAfterALineThatFillsItsRowIsWrittenOnTheNextRow) {
    Machine m;
    type(m, keys(std::string(55, 'a'), {ctrl_c}) + keys(" "));  // the blank answers "Hit any key"
    Asked a = ask(m);
    EXPECT_FALSE(a.returned);
    EXPECT_EQ(m.row_text(1), shown_prompt + std::string(55, 'a'));
    EXPECT_EQ(m.row_text(2), "*Break*");
}

TEST(Input, The256thCharacterTypedIsRefusedWithABeep) {
    Machine m;
    type(m, keys(std::string(256, 'a'), {enter}));
    Asked a = ask(m);
    // The full line still takes Enter: the refused character costs a beep and nothing else.
    EXPECT_EQ(a.text(), std::string(255, 'a'));
    EXPECT_EQ(m.beeps, 1);
}

TEST(Input, RightAtTheEndAddsABlankThatTheItemDropsAgain) {
    Machine m;
    // The output is redirected because the file keeps the trailing blank, which the text of a
    // screen row would not show.
    m.redirect_stdout();
    type(m, keys("Y", {right, enter}));
    Asked a = ask(m);
    EXPECT_EQ(a.text(), "Y");
    EXPECT_EQ(m.stdout_bytes, "Do you wish to continue? Y \r\n");  // the copy of the accepted line
}

TEST(Input, EscAndCtrlUClearTheTextFromTheScreen) {
    for (uint16_t erase : {esc, ctrl_u}) {
        Machine m;
        std::vector<std::string> seen;
        // look sees three states: the bare prompt, the typed text, and the row after the erase
        // key. The Y then typed must start where the erased text did.
        script(m, {keys("hello"), {erase}, keys("Y", {enter})}, [&](Machine& vm) { seen.push_back(vm.row_text(1)); });
        Asked a = ask(m);
        EXPECT_EQ(a.text(), "Y");
        EXPECT_EQ(seen, (std::vector<std::string>{"Do you wish to continue?", "Do you wish to continue? hello",
                                                  "Do you wish to continue?"}));
        EXPECT_EQ(m.row_text(1), "Do you wish to continue? Y");
    }
}

TEST(Input, InsertModeShowsTheInsertCursorAndMovesEndIt) {
    Machine m;
    std::vector<uint16_t> shapes;
    const std::vector<Keys> groups = {{ins}, keys("a"),   {left}, {ins}, {home}, {ins}, {end},  {ins},
                                      {ctrl_left}, {ins}, {ctrl_right}, {ins}, {right}, {enter}};
    // Each shape is the one shown before its group is typed, so the effect of a group stands one
    // place further on in the expected list.
    script(m, groups, [&](Machine& vm) { shapes.push_back(vm.cursor_shape()); });
    uint16_t after = 0;
    Asked a = ask(m, {}, [&] { after = virt::current().cursor_shape(); });
    // The high byte is the first scan line of the cursor and the low byte the last: 0707h is a
    // single line, 0407h a block of four.
    const uint16_t normal = 0x0707, insert = 0x0407;
    EXPECT_EQ(shapes, (std::vector<uint16_t>{normal, insert, insert, normal, insert, normal, insert, normal, insert,
                                             normal, insert, normal, insert, normal}));
    EXPECT_EQ(after >> 8, 0x27);  // hidden once the line is in
    EXPECT_EQ(a.text(), "a");  // the blank of the last Right is dropped with the item's trailing blanks
}

TEST(Input, CtrlTShowsTheKeyLabelsAtOnceAndBlanksThemAgain) {
    for (bool stdout_redirected : {false, true}) {
        Machine m;
        if (stdout_redirected) m.redirect_stdout();
        std::vector<std::string> key_line;
        // Row 25 is read at three waits: before the first Ctrl-T, between the two, and after the
        // second. The labels belong on the screen even when the output goes to a file.
        script(m, {{ctrl_t}, {ctrl_t}, keys("Y", {enter})}, [&](Machine& vm) { key_line.push_back(vm.row_text(25)); });
        Asked a = ask(m);
        EXPECT_EQ(a.text(), "Y");
        ASSERT_EQ(key_line.size(), 3u);
        EXPECT_EQ(key_line[0], "");
        EXPECT_EQ(key_line[1].substr(0, 19), "1       2       3  ");
        // Each of the ten labels has eight columns, so the tenth starts at offset 9 * 8 = 72.
        EXPECT_EQ(key_line[1].substr(72), "10");
        EXPECT_EQ(key_line[2], "");
    }
}

TEST(Input, CtrlCAndCtrlBreakStopTheProgramAfterTheTypedText) {
    for (uint16_t stop : {ctrl_c, ctrl_break}) {
        Machine m;
        type(m, keys("ab", {stop}) + keys(" "));  // the blank answers "Hit any key"
        Asked a = ask(m, [&] { text_assign(a.answer, literal("old")); });
        EXPECT_FALSE(a.returned);
        EXPECT_EQ(a.exit_code, 1);
        // The variable keeps the value it had before the input: the typed ab is dropped with the
        // line.
        EXPECT_EQ(a.text(), "old");
        EXPECT_EQ(rows(m, 3), (std::vector<std::string>{"Do you wish to continue? ab*Break*",
                                                        "Hit any key to return to system", ""}));
        EXPECT_EQ(m.count_calls(0x21, 0x0C), 2u);  // the Break's flush, then the key wait
        // The blank has been taken as the answer to the key wait, so no key is left over.
        EXPECT_TRUE(m.later_keys.empty());
        EXPECT_EQ(m.cursor_row(), 2);
        EXPECT_EQ(m.cursor_col(), 0);
    }
}

TEST(Input, BreakWithTheCursorInsideTheTextStillWritesAfterIt) {
    Machine m;
    // Home and Right leave the cursor behind the a. Written there, the Break text would cover bcd.
    type(m, keys("abcd", {home, right, ctrl_c}) + keys(" "));
    EXPECT_EQ(ask(m).exit_code, 1);
    EXPECT_EQ(m.row_text(1), "Do you wish to continue? abcd*Break*");
}

TEST(Input, RedirectedInputIsReadByteByByteAndEditedTheSameWay) {
    struct Case {
        std::string in;
        std::string answer;
        size_t read;
        int beeps;
    };
    // Among the cases, a zero byte becomes FEh while a real FEh is refused with a beep. The tab
    // goes to the next multiple of eight counted from the start of the answer, not of the row:
    // from 1 to 8, seven blanks. 1Dh moves left, so after two of them the X replaces the b.
    const Case cases[] = {
        {"Y\r\n", "Y", 2, 0},  // the LF is left unread
        {std::string("\0Y\r", 3), "\xFEY", 3, 0},
        {"\xFEY\r", "Y", 3, 1},
        {"ab\bc\r", "ac", 5, 0},
        {"no\x1BY\r\n", "Y", 5, 0},
        {"Y\tX\r", "Y       X", 4, 0},
        {"abc\x1D\x1D" "X\r", "aXc", 7, 0},
        {"a\nb\r", "ab", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Machine m;
        m.redirect_stdin(c.in);
        Asked a = ask(m);
        EXPECT_EQ(a.text(), c.answer);
        EXPECT_EQ(m.stdin_read, c.read);
        // One DOS read call for each byte: a larger read would take bytes beyond the carriage
        // return, which must stay for the next reader.
        EXPECT_EQ(m.count_calls(0x21, 0x3F), c.read);
        EXPECT_EQ(m.beeps, c.beeps);
        EXPECT_EQ(m.row_text(1), shown_prompt + c.answer);  // echoed on the screen
        // Neither BIOS call that fetches a key may be used while the input comes from a file.
        EXPECT_EQ(m.count_calls(0x16, 0x00) + m.count_calls(0x16, 0x10), 0u);
    }
}

TEST(Input, RedirectedInputIsPutInOnlyWhenTheBatchIsFullOrACommandComes) {
    Machine m;
    m.redirect_stdin("");
    std::string in = letters(20) + "\r";
    std::vector<int> stores;  // screen stores seen before each byte read
    size_t at = 0;
    // The source notes the screen stores before it hands out a byte, so stores[i] tells what was
    // shown when i bytes had been read.
    m.stdin_source = [&](uint8_t& byte) {
        if (at == in.size()) return false;
        stores.push_back(m.cell_stores);
        byte = uint8_t(in[at++]);
        return true;
    };
    Asked a = ask(m);
    EXPECT_EQ(a.text(), letters(20));
    ASSERT_EQ(stores.size(), 21u);
    int prompt_stores = stores[0];
    EXPECT_EQ(stores[16] - prompt_stores, 0);   // 16 characters read, none shown
    EXPECT_EQ(stores[17] - prompt_stores, 16);  // the 17th put the first 16 in
    EXPECT_EQ(stores[20] - prompt_stores, 16);
    // The last four letters make no full batch; the carriage return is the command that puts them
    // in.
    EXPECT_EQ(m.row_text(1), shown_prompt + letters(20));
}

TEST(Input, ALongLineKeepsItsFirst255CharactersAndNothingAfter) {
    // 240 blanks, 16 N and a Y: the 256th character and every one after it
    // is refused, so the Y never reaches the line.
    const std::string blanks_n_y = std::string(240, ' ') + std::string(16, 'N') + "Y";
    struct Case {
        const char* name;
        std::string line;
        bool redirected;
        std::string item;  // the accepted line's item: blanks around it dropped
        int beeps;  // one for each batch of 16 that met the full line
    };
    // With 300 letters, 15 batches fill 240 places. The 16th finds room for 15 and beeps for its
    // last letter, and the remaining 44 letters come as three more batches, 16 + 16 + 12, with a
    // beep each: four in all. With the blanks, the batch of N beeps once and the Y once more.
    const Case cases[] = {
        {"256 letters read", letters(256), true, letters(255), 1},
        {"300 letters read", letters(300), true, letters(255), 4},
        {"blanks, N and Y read", blanks_n_y, true, std::string(15, 'N'), 2},
        {"300 letters pasted", letters(300), false, letters(255), 4},
        {"blanks, N and Y pasted", blanks_n_y, false, std::string(15, 'N'), 2},
    };
    for (const Case& c : cases) {
        Machine m;
        // A paste is one group that lands in the buffer at once, so that it is taken in batches
        // like redirected input, not key by key.
        if (c.redirected) m.redirect_stdin(c.line + "\r");
        else script(m, {keys(c.line, {enter})});
        Asked a = ask(m);
        EXPECT_TRUE(a.returned) << c.name;
        EXPECT_EQ(a.text(), c.item) << c.name;
        EXPECT_EQ(m.beeps, c.beeps) << c.name;
    }
}

TEST(Input, SaysWhetherTheAcceptedLineLostACharacterTypedIntoIt) {
    // Each line starts afresh: a refused line that lost a character is
    // forgotten with it, and only the accepted line counts.
    struct Case {
        const char* name;
        std::string input;  // redirected; else typed as a paste
        bool redirected;
        std::string item;
        bool as_typed;
        int lines = 1;
    };
    const std::string blanks(254, ' ');
    const Case cases[] = {
        {"Y", "Y\r", true, "Y", true},
        {"FEh and Y read", "\xFEY\r", true, "Y", false},
        {"a full line, Home, Ins and N read", "Y" + blanks + "\x0B\x12N\r", true, "Y", false},
        {"Y and 300 blanks read", "Y" + std::string(300, ' ') + "\r", true, "Y", true},
        {"a line that lost a character and holds a comma, then Y", "Y," + blanks + "N\rY\r", true, "Y", true, 2},
        {"Y, then a line that lost a character", "Y,\r\xFEY\r", true, "Y", false, 2},
        {"240 blanks, Y, 14 blanks and NO pasted", std::string(240, ' ') + "Y" + std::string(14, ' ') + "NO", false, "Y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        if (c.redirected) m.redirect_stdin(c.input);
        else script(m, {keys(c.input, {enter})});
        Asked a = ask(m);
        ASSERT_TRUE(a.returned);
        EXPECT_EQ(a.text(), c.item);
        EXPECT_EQ(a.as_typed, c.as_typed);
        int redo = 0;
        for (const std::string& r : rows(m, 25)) redo += r == "Redo from start";
        EXPECT_EQ(redo, c.lines - 1);
    }
}

TEST(Input, RedirectedInputThatEndsBeforeTheCarriageReturnRaises62) {
    Machine m;
    m.redirect_stdin("Y");
    Asked a = ask(m);
    EXPECT_FALSE(a.returned);
    EXPECT_EQ(a.exit_code, 1);
    // The Y was still waiting in its batch when the input ended; it is put on the screen before
    // the report, which starts on a row of its own.
    EXPECT_EQ(rows(m, 3), (std::vector<std::string>{
                              "Do you wish to continue? Y",
                              "Input past end of file in module FILTMEND at address 1010:0000", ""}));
    EXPECT_EQ(m.count_calls(0x21, 0x0C), 0u);  // no key wait
}

TEST(Input, BothRedirectedTheDialogueGoesToTheFileAndTheScreenIsLeftAlone) {
    Machine m;
    m.redirect_stdin("Y\r\n");
    m.redirect_stdout();
    Asked a = ask(m, {}, [] { print_line(literal("next")); });
    // The line feed after the carriage return is left unread and does not disturb the answer.
    EXPECT_EQ(a.text(), "Y");
    EXPECT_EQ(m.stdout_bytes, "Do you wish to continue? Y\r\nnext\r\n");
    EXPECT_EQ(m.cell_stores, 0);
}

TEST(Input, BothRedirectedTheEndOfInputIsReportedInTheFile) {
    Machine m;
    m.redirect_stdin("Y");
    m.redirect_stdout();
    Asked a = ask(m);
    EXPECT_EQ(a.exit_code, 1);
    // The Y is missing here, though the screen shows it in the test before: the file gets a copy
    // of a line once Enter has ended it, and this line was not finished.
    EXPECT_EQ(m.stdout_bytes,
              "Do you wish to continue? \r\nInput past end of file in module FILTMEND at address 1010:0000\r\n");
    EXPECT_EQ(m.cell_stores, 0);
}

TEST(Input, OnlyOutputRedirectedTheEchoIsOnTheScreenAndItsRowIsEnded) {
    Machine m;
    m.redirect_stdout();
    type(m, keys("Y,N", {enter}) + keys("Y", {enter}));
    uint8_t row = 0, col = 0;
    Asked a = ask(m, {}, [&] {
        row = cursor_row();
        col = cursor_col();
        print_line(literal("next"));
    });
    EXPECT_EQ(a.text(), "Y");
    EXPECT_EQ(m.stdout_bytes,
              "Do you wish to continue? Y,N\r\n\r\nRedo from start\r\nDo you wish to continue? Y\r\nnext\r\n");
    // The prompts and messages go to the file, so the echo starts in column 1. Three line ends lie
    // between the two answers in the file, and the second echo stands three rows below the first.
    EXPECT_EQ(rows(m, 6), (std::vector<std::string>{"Y,N", "", "", "Y", "", ""}));
    // The console counts rows and columns from 1, the modelled machine from 0. The cursor is below
    // the echoed Y, and the text printed next does not appear on the screen.
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 1);
}

TEST(Input, ALineLongerThanARowWrapsAndScrollsTheWindow) {
    Machine m;
    std::string typed = letters(150);
    // Typed, then X inserted at the start, which moves the whole text on.
    type(m, keys(typed, {home, ins}) + keys("X", {enter}));
    Asked a = ask(m, [] {
        for (int i = 1; i <= 22; ++i) {
            std::string line = "line " + std::to_string(i);
            print_line(view_of(line));
        }
    });
    EXPECT_EQ(a.text(), "X" + typed);
    std::string full = shown_prompt + a.text();
    EXPECT_EQ(m.row_text(1), "line 3");
    EXPECT_EQ(m.row_text(20), "line 22");
    EXPECT_EQ(m.row_text(21), full.substr(0, 80));
    EXPECT_EQ(m.row_text(22), full.substr(80, 80));
    EXPECT_EQ(m.row_text(23), full.substr(160));
    EXPECT_EQ(m.row_text(24), "");
    EXPECT_EQ(m.row_text(25), "");
}

TEST(Input, EachRedrawTouchesOnlyTheCellsFromTheFirstChangedPosition) {
    Machine m;
    std::vector<int> stores;
    const std::vector<Keys> groups = {
        keys("abcdefgh"),                    // shown once, as one batch: 8 cells
        {home},                              // the cursor moves back: no cell
        Keys{right, right, right} + keys("XY"),  // 3 passed over again, then XY and the 3 after
        Keys{ins} + keys("Z"),               // inserted at 5: Z and the 3 after it
        {backspace},                         // from 5: the 3 left and a blank
        {ctrl_end},                          // from 5: 3 blanks
        Keys{home, ins} + keys("0123456789ABCDEFGHIJ"),  // 16 then 4 put in at 0
        {enter},
    };
    script(m, groups, [&](Machine& vm) { stores.push_back(vm.cell_stores); });
    Asked a = ask(m);
    EXPECT_EQ(a.text(), "0123456789ABCDEFGHIJabcXY");
    std::vector<int> changes;
    // The difference between two waits is the cost of the group typed between them. Eight waits
    // give seven costs; what Enter does is not measured.
    for (size_t i = 1; i < stores.size(); ++i) changes.push_back(stores[i] - stores[i - 1]);
    // The last number is 21 + 9: the first 16 characters go in at 0 and move the five of abcXY,
    // then the other four go in and move the same five again.
    EXPECT_EQ(changes, (std::vector<int>{8, 0, 3 + 5, 4, 4, 3, (16 + 5) + (4 + 5)}));
}

TEST(Input, EnterWithTheCursorBeforeTheEndStartsTheNextLineBelowTheWholeText) {
    for (uint16_t move : {home, left}) {
        Machine m;
        std::string typed = letters(100);  // the prompt and 55 on row 1, 45 on row 2
        type(m, keys(typed, {move, enter}));
        Asked a = ask(m, {}, [] { print_line(literal("next")); });
        EXPECT_EQ(a.text(), typed);
        std::string full = shown_prompt + typed;
        // After Home the cursor is on row 1. A line end counted from there would put the next text
        // on row 2, over the last 45 letters.
        EXPECT_EQ(rows(m, 4), (std::vector<std::string>{full.substr(0, 80), full.substr(80), "next", ""}));
    }
}

TEST(Input, ATextThatFillsItsRowShowsTheCursorBelowAndLeavesNoEmptyRow) {
    Machine m;
    std::string typed = letters(55);  // with the prompt exactly 80 columns
    std::vector<std::pair<int, int>> cursor;
    script(m, {keys(typed), {enter}}, [&](Machine& vm) { cursor.push_back({vm.cursor_row(), vm.cursor_col()}); });
    Asked a = ask(m, {}, [] { print_line(literal("next")); });
    EXPECT_EQ(a.text(), typed);
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[1], std::make_pair(1, 0));  // waiting at column 1 of row 2
    // The cursor has already gone on to row 2 when Enter comes, so ending the line must not move
    // it down once more.
    EXPECT_EQ(rows(m, 3), (std::vector<std::string>{shown_prompt + typed, "next", ""}));
}

TEST(Input, TheCursorTheAdapterShowsFollowsTheTyping) {
    // Each key alone, so that the cursor is seen at every wait.
    constexpr uint16_t del = 0x5300;
    const std::vector<Keys> groups = {keys("a"), keys("b"), keys("c"), {left}, {left}, {home}, {end},
                                      {backspace}, {right}, keys("x"), {ctrl_left}, {del}, {enter}};
    Machine m;
    std::vector<int> columns;
    script(m, groups, [&](Machine& vm) {
        // The high byte is the row and the low byte the column, both counted from 0.
        EXPECT_EQ(vm.hardware_cursor >> 8, 0);
        columns.push_back(vm.hardware_cursor & 0xFF);
    });
    Asked a = ask(m);
    // From column 26 (25 from 0) on: after a, b, c, two lefts, Home, End,
    // Backspace, Right at the end (a blank), x, Ctrl-Left (to the x), Del.
    EXPECT_EQ(columns, (std::vector<int>{25, 26, 27, 28, 27, 26, 25, 28, 27, 28, 29, 28, 28}));
    // Right added a blank after ab and Del took the x away, so the line ends as ab and a blank,
    // which the item drops.
    EXPECT_EQ(a.text(), "ab");
}

TEST(Input, ATextThatEndsAtTheLastColumnAfterDeletionsLeavesTheRowBelowBlank) {
    // 57 characters after the prompt reach row 2; two Backspaces bring the
    // end back to column 80 of row 1.
    Machine m;
    std::string typed = letters(57);
    std::string row2_before, row2_after;
    script(m, {keys(typed), {backspace}, {backspace}, {enter}}, [&](Machine& vm) {
        // Each wait overwrites the value, so what remains is row 2 as it stood after both
        // Backspaces, just before Enter.
        row2_after = vm.row_text(2);
        if (row2_before.empty()) row2_before = vm.row_text(2);
    });
    Asked a = ask(m, {}, [] { print_line(literal("next")); });
    EXPECT_EQ(a.text(), typed.substr(0, 55));
    EXPECT_EQ(row2_after, "");
    // The text ends exactly at column 80 again, and the next line goes on row 2 as if the text had
    // not been longer.
    EXPECT_EQ(rows(m, 3), (std::vector<std::string>{shown_prompt + typed.substr(0, 55), "next", ""}));
}

TEST(Input, FormatFlagsLeaveOutTheQuestionMarkOrKeepTheLine) {
    struct Case {
        uint8_t flags;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0x00, {"Do you wish to continue? Y", "next"}},
        {prompt_no_question_mark, {"Do you wish to continueY", "next"}},
        {prompt_keep_line, {"Do you wish to continue? Ynext", ""}},
    };
    for (const Case& c : cases) {
        Machine m;
        type(m, keys("Y", {enter}));
        const PromptFormat format = {c.flags};
        Asked a = ask(m, {}, [] { print_line(literal("next")); }, format);
        EXPECT_EQ(a.text(), "Y");
        EXPECT_EQ(rows(m, 2), c.rows) << int(c.flags);
    }
}
