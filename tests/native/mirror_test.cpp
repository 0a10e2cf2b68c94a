#include "platform/native/mirror.h"

#include <gtest/gtest.h>

using native::Mirror;
using native::ScreenImage;
using native::TerminalCaps;

namespace {

// Capabilities as readable tokens, so that output can be compared as text.
TerminalCaps token_caps(int rows = 25, int columns = 80) {
    TerminalCaps c;
    c.move = [](int r, int col) { return "<" + std::to_string(r) + "," + std::to_string(col) + ">"; };
    c.clear = "<clear>";
    c.cursor_hidden = "<hide>";
    c.cursor_visible = "<show>";
    c.cursor_style = [](int s) { return "<style" + std::to_string(s) + ">"; };
    c.cursor_style_reset = "<style-reset>";
    c.attributes_off = "<off>";
    c.bold = "<bold>";
    c.blink = "<blink>";
    c.foreground = [](int n) { return "<fg" + std::to_string(n) + ">"; };
    c.background = [](int n) { return "<bg" + std::to_string(n) + ">"; };
    c.cursor_up = [](int n) { return "<up" + std::to_string(n) + ">"; };
    c.cursor_down = [](int n) { return "<down" + std::to_string(n) + ">"; };
    c.cursor_left = [](int n) { return "<left" + std::to_string(n) + ">"; };
    c.cursor_right = [](int n) { return "<right" + std::to_string(n) + ">"; };
    c.rows = rows;
    c.columns = columns;
    return c;
}

ScreenImage blank_screen(int rows = 25, int columns = 80) {
    ScreenImage s;
    s.rows = rows;
    s.columns = columns;
    s.cells.assign(size_t(rows * columns), 0x0720);
    return s;
}

void put_text(ScreenImage& s, int row, int col, const std::string& text, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i)
        s.cells[size_t(row * s.columns + col) + i] = uint16_t(attribute << 8 | uint8_t(text[i]));
}

}  // namespace

TEST(Mirror, TheFirstUpdateClearsAndDrawsOnlyWhatIsNotBlank) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    put_text(s, 0, 0, "Do");
    put_text(s, 2, 10, "Y");
    s.cursor_row = 2;
    s.cursor_col = 11;
    EXPECT_EQ(mirror.update(s), "<off><clear><hide>Do<2,10>Y");
}

TEST(Mirror, DrawsOnlyTheCellsThatChanged) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    put_text(s, 0, 0, "Do you wish to continue? ");
    s.cursor_row = 0;
    s.cursor_col = 25;
    s.cursor_visible = true;
    std::string first = mirror.update(s);
    // Blanks inside the text are sent again, the one after it is not.
    EXPECT_EQ(first, "<off><clear><hide>Do you wish to continue?<0,25><show>");

    EXPECT_EQ(mirror.update(s), "");  // nothing changed, nothing sent

    put_text(s, 0, 25, "Y");
    s.cursor_col = 26;
    EXPECT_EQ(mirror.update(s), "<hide>Y<show>");  // the cursor is already there

    // Two changes a few cells apart: the cells between are sent again
    // instead of a cursor move; far apart, the cursor moves.
    put_text(s, 0, 0, "d");
    put_text(s, 0, 3, "Y");
    put_text(s, 0, 20, "!");
    EXPECT_EQ(mirror.update(s), "<hide><0,0>do Y<0,20>!<0,26><show>");
}

TEST(Mirror, EveryCharacterGoesOutAsAGlyphNeverAsAControlByte) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    for (int c = 0; c < 256; ++c) s.cells[size_t(c)] = uint16_t(0x0700 | c);
    std::string out = mirror.update(s);
    for (unsigned char b : out) EXPECT_GE(b, 0x20) << "a control byte reached the terminal";
    EXPECT_NE(out.find("☺☻♥"), std::string::npos);
    EXPECT_NE(out.find("←∟↔▲▼ !\"#"), std::string::npos);
    EXPECT_NE(out.find("}~⌂Ç"), std::string::npos);
}

// The PC's usual cursor is the terminal's own shape: nothing is sent for
// it until the insert shape has been shown, and then the reset.
TEST(Mirror, CursorVisibilityAndShapeFollowTheScreen) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    s.cursor_visible = true;
    EXPECT_EQ(mirror.update(s), "<off><clear><show>");
    s.cursor_block = true;
    EXPECT_EQ(mirror.update(s), "<style1>");
    s.cursor_block = false;
    EXPECT_EQ(mirror.update(s), "<style-reset>");
    s.cursor_block = true;
    s.cursor_visible = false;
    s.cursor_row = 4;
    EXPECT_EQ(mirror.update(s), "<4,0><hide>");
    EXPECT_EQ(mirror.give_back(), "<off><show>");  // the block was never shown again
    s.cursor_visible = true;
    EXPECT_EQ(mirror.update(s), "<style1><show>");
    EXPECT_EQ(mirror.give_back(), "<off><style-reset><show>");
}

TEST(Mirror, TheTerminalsOwnCursorShapeIsNotResetWhenNeverChanged) {
    for (bool can_style : {true, false}) {
        TerminalCaps caps = token_caps();
        if (!can_style) caps.cursor_style = nullptr;
        Mirror mirror(caps);
        ScreenImage s = blank_screen();
        s.cursor_visible = true;
        EXPECT_EQ(mirror.update(s), "<off><clear><show>");
        EXPECT_EQ(mirror.give_back(), "<off><show>");
        mirror.resize(25, 80);  // a redraw does not touch it either
        EXPECT_EQ(mirror.update(s), "<off><clear><show>");
        EXPECT_EQ(mirror.give_back(), "<off><show>");
    }
}

// After a stop the terminal's shape was reset; the redraw sends the block again.
TEST(Mirror, TheInsertShapeIsSentAgainAfterARedraw) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    s.cursor_visible = true;
    s.cursor_block = true;
    EXPECT_EQ(mirror.update(s), "<off><clear><style1><show>");
    mirror.resize(25, 80);
    EXPECT_EQ(mirror.update(s), "<off><clear><style1><show>");
    s.cursor_block = false;
    mirror.resize(25, 80);
    EXPECT_EQ(mirror.update(s), "<off><clear><style-reset><show>");
}

// The shell's prompt must not land inside the dialogue: the terminal is
// left at the start of a line below the text from the cursor's row on.
TEST(Mirror, TheTerminalIsGivenBackAtTheStartOfAnEmptyLine) {
    struct Case {
        const char* what;
        int cursor_row, cursor_col;
        bool text_below;
        std::string fresh_line;
    } cases[] = {
        {"already at the start of an empty line", 3, 0, false, ""},
        {"at the start of an empty line, text below", 3, 0, true, ""},
        {"after text on the cursor's row", 2, 28, false, "<2,0>\r\n"},
        {"inside the text, with more below", 2, 5, true, "<4,0>\r\n"},
        {"at the start of a row with text", 4, 0, true, "<4,0>\r\n"},
        {"on the last row", 24, 3, false, "<24,0>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror mirror(token_caps());
        ScreenImage s = blank_screen();
        put_text(s, 0, 0, "You should have saved QBASIC.EXE");
        put_text(s, 2, 0, "Do you wish to continue? ab*Break*");
        if (c.text_below) put_text(s, 4, 0, "more");
        put_text(s, 24, 0, c.cursor_row == 24 ? "key" : "");
        s.cursor_row = c.cursor_row;
        s.cursor_col = c.cursor_col;
        s.cursor_visible = true;
        mirror.update(s);
        EXPECT_EQ(mirror.give_back(), "<off>" + c.fresh_line + "<show>");
    }
    Mirror never_drawn(token_caps());
    EXPECT_EQ(never_drawn.give_back(), "<off><show>");
}

TEST(Mirror, AttributesOtherThanLightGreyOnBlack) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    put_text(s, 0, 0, "A", 0x70);  // black on light grey
    put_text(s, 0, 1, "B", 0x1F);  // bright white on blue
    put_text(s, 0, 2, "C", 0x07);
    EXPECT_EQ(mirror.update(s),
              "<off><clear><hide>"
              "<off><fg0><bg7>A"          // CGA colour 7 is ANSI 7
              "<off><bold><fg7><bg4>B"    // CGA blue (1) is ANSI blue (4)
              "<off>C<0,0>");
}

TEST(Mirror, ASmallerTerminalShowsTheTopLeftOfTheScreen) {
    Mirror mirror(token_caps(24, 40));
    ScreenImage s = blank_screen();
    put_text(s, 0, 38, "abcd");
    put_text(s, 24, 0, "key line");
    s.cursor_row = 24;
    s.cursor_col = 60;
    EXPECT_EQ(mirror.update(s), "<off><clear><hide><0,38>ab<23,39>");
}

TEST(Mirror, AResizeDrawsEverythingAgain) {
    Mirror mirror(token_caps());
    ScreenImage s = blank_screen();
    put_text(s, 1, 0, "x");
    mirror.update(s);
    mirror.resize(30, 100);
    // Nothing of the terminal's state is taken as known: the cursor is
    // hidden again for the drawing (after a stop the shell showed it).
    EXPECT_EQ(mirror.update(s), "<off><clear><hide><1,0>x<0,0>");
}

TEST(Mirror, TheBottomRightCellIsLeftAloneWhereItWouldScroll) {
    TerminalCaps caps = token_caps(25, 80);
    caps.last_cell_scrolls = true;
    Mirror mirror(caps);
    ScreenImage s = blank_screen();
    put_text(s, 24, 78, "9 ");
    s.cells[size_t(24 * 80 + 79)] = 0x0741;
    std::string out = mirror.update(s);
    EXPECT_NE(out.find("<24,78>9"), std::string::npos);
    EXPECT_EQ(out.find("A"), std::string::npos);
}

// With another writer on the terminal (the reader of redirected output),
// the cursor only ever moves from where it stands: the echo is drawn where
// that writer left the cursor, by the screen's own distances, and taken
// back before that writer goes on.
TEST(Mirror, SharedTheCursorMovesOnlyFromWhereItStands) {
    Mirror mirror(token_caps(), true);
    ScreenImage s = blank_screen();
    s.cursor_visible = true;
    EXPECT_EQ(mirror.hand_over(s), "<off><clear><show>");  // the clear before the first output
    put_text(s, 0, 0, "Yx");
    s.cursor_col = 2;
    EXPECT_EQ(mirror.update(s), "<hide>Yx<show>");
    put_text(s, 0, 1, " ");
    s.cursor_col = 1;
    EXPECT_EQ(mirror.update(s), "<hide><left1> <left1><show>");
    put_text(s, 0, 7, "z");
    EXPECT_EQ(mirror.update(s), "<hide><right6>z<left7><show>");
    put_text(s, 1, 2, "w");
    EXPECT_EQ(mirror.update(s), "<hide><down1><right1>w<up1><left2><show>");
    // The cursor does not follow the screen's to another row: a line feed
    // there would be the other writer's to make.
    s.cursor_row = 2;
    s.cursor_col = 0;
    EXPECT_EQ(mirror.update(s), "");
    // Taken back: each drawn cell blanked, the cursor where it started.
    EXPECT_EQ(mirror.hand_over(s), "<left1>  <right5> <down1><left6> <up1><left3>");
    EXPECT_EQ(mirror.update(s), "");  // the screen now counts as shown
    put_text(s, 2, 0, "a");
    s.cursor_col = 1;
    EXPECT_EQ(mirror.update(s), "<hide>a<show>");  // from where the other writer left the cursor
    put_text(s, 0, 0, "  ");  // above it: the other writer's lines
    EXPECT_EQ(mirror.update(s), "");
    EXPECT_EQ(mirror.give_back(), "<off><show>");  // and where they end is its affair
}

TEST(Mirror, SharedARowFilledToItsEndLeavesTheColumnUnknownAndTheRowKnown) {
    Mirror mirror(token_caps(), true);
    ScreenImage s = blank_screen();
    mirror.hand_over(s);
    put_text(s, 0, 0, std::string(80, '-'));
    s.cursor_col = 4;
    EXPECT_EQ(mirror.update(s), std::string(80, '-') + "\r<right4>");
}

TEST(Mirror, WithoutRelativeMovesTheTerminalsPlacesAreUsed) {
    TerminalCaps caps = token_caps();
    caps.cursor_left = nullptr;
    Mirror mirror(caps, true);
    ScreenImage s = blank_screen();
    mirror.update(s);
    s.cursor_row = 3;
    EXPECT_EQ(mirror.update(s), "<3,0>");
    put_text(s, 0, 0, "Y");
    EXPECT_EQ(mirror.hand_over(s), "<0,0>Y<3,0>");
}
