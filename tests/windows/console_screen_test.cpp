// The screen of filtmend.exe on a console of the test's own: the PC's cells
// in the console's buffer, and the console's state given back.
#include "platform/windows/console_screen.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class ConsoleScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // CONOUT$ names the console's active screen buffer, even when standard output is
        // redirected.
        out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) GTEST_SKIP() << "no console here";
        // The buffer may be larger than the window and scrolled, so the tests count rows and
        // columns from the window's corner.
        top = info.srWindow.Top;
        left = info.srWindow.Left;
    }
    void TearDown() override {
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    }
    // Reads a single cell back from the console, row and column counted from 0 within the window.
    CHAR_INFO cell(int row, int col) {
        CHAR_INFO c = {};
        SMALL_RECT area = {SHORT(left + col), SHORT(top + row), SHORT(left + col), SHORT(top + row)};
        ReadConsoleOutputW(out, &c, COORD{1, 1}, COORD{0, 0}, &area);
        return c;
    }

    HANDLE out = INVALID_HANDLE_VALUE;
    SHORT top = 0, left = 0;
};

native::ScreenImage screen_with(std::initializer_list<std::pair<int, uint16_t>> cells) {
    native::ScreenImage s;
    s.cells.assign(size_t(s.rows * s.columns), 0x0720);
    for (auto [at, cell] : cells) s.cells[size_t(at)] = cell;
    s.cursor_row = 1;
    s.cursor_col = 3;
    s.cursor_visible = true;
    return s;
}

}  // namespace

TEST_F(ConsoleScreenTest, ShowsThePcsCellsWithTheirAttributes) {
    windows::ConsoleScreen screen;
    ASSERT_TRUE(screen.open(out));
    // 'A' bright white on blue; the PC's double line (CDh); a blinking cell
    // shows with a bright background.
    screen.draw(screen_with({{0, 0x1F41}, {1, 0x07CD}, {80, 0x8E2A}}));
    EXPECT_EQ(cell(0, 0).Char.UnicodeChar, L'A');
    EXPECT_EQ(cell(0, 0).Attributes, 0x1F);
    EXPECT_EQ(cell(0, 1).Char.UnicodeChar, 0x2550);
    EXPECT_EQ(cell(1, 0).Attributes, 0x8E);
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out, &info);
    EXPECT_EQ(info.dwCursorPosition.X, left + 3);
    EXPECT_EQ(info.dwCursorPosition.Y, top + 1);
    screen.give_back();
}

TEST_F(ConsoleScreenTest, GivesTheConsolesStateBack) {
    SetConsoleTitleW(L"before");
    SetConsoleTextAttribute(out, 0x0A);
    CONSOLE_CURSOR_INFO cursor = {40, TRUE};
    SetConsoleCursorInfo(out, &cursor);
    UINT cp = GetConsoleOutputCP();
    DWORD mode = 0;
    GetConsoleMode(out, &mode);
    {
        windows::ConsoleScreen screen;
        ASSERT_TRUE(screen.open(out));
        screen.show_title();
        native::ScreenImage s = screen_with({{0, 0x4F41}});
        s.cursor_visible = false;
        s.cursor_col = 0;  // at the start of the blank row below the text
        screen.draw(s);
        CONSOLE_CURSOR_INFO hidden;
        GetConsoleCursorInfo(out, &hidden);
        EXPECT_FALSE(hidden.bVisible);
        wchar_t title[64] = {};
        GetConsoleTitleW(title, 64);
        EXPECT_STREQ(title, L"FILTMEND");
        screen.give_back();
    }
    wchar_t title[64] = {};
    GetConsoleTitleW(title, 64);
    EXPECT_STREQ(title, L"before");
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out, &info);
    EXPECT_EQ(info.wAttributes, 0x0A);
    CONSOLE_CURSOR_INFO now;
    GetConsoleCursorInfo(out, &now);
    EXPECT_TRUE(now.bVisible);
    EXPECT_EQ(now.dwSize, 40u);
    EXPECT_EQ(GetConsoleOutputCP(), cp);
    DWORD mode_now = 0;
    GetConsoleMode(out, &mode_now);
    EXPECT_EQ(mode_now, mode);
    // That row is the fresh line the shell goes on on.
    EXPECT_EQ(info.dwCursorPosition.X, left);
    EXPECT_EQ(info.dwCursorPosition.Y, top + 1);
}

// Shared with another program that writes to the console (the reader of
// redirected output): nothing is cleared, the echo goes where that program
// left the cursor, and the hand over before its next output shows the cells
// as they were with the cursor back where it was.
TEST_F(ConsoleScreenTest, SharedTheEchoGoesWhereTheOtherProgramLeftTheCursorAndIsTakenBack) {
    DWORD n;
    WriteConsoleOutputCharacterW(out, L"Q", 1, COORD{left, top}, &n);  // shown before the run
    SetConsoleCursorPosition(out, COORD{left, SHORT(top + 2)});
    WriteConsoleW(out, L"other: ", 7, &n, nullptr);  // the other program's line, the cursor after it
    CHAR_INFO under = cell(2, 8);
    windows::ConsoleScreen screen;
    ASSERT_TRUE(screen.open(out, true));
    native::ScreenImage s = screen_with({});
    s.cursor_row = 0;
    s.cursor_col = 0;
    screen.hand_over(s);  // the screen as it is counts as shown
    EXPECT_EQ(cell(0, 0).Char.UnicodeChar, L'Q') << "the console was cleared";
    s.cells[0] = 0x0759;  // "Yx" echoed at the screen's cursor
    s.cells[1] = 0x0778;
    s.cursor_col = 2;
    screen.draw(s);
    EXPECT_EQ(cell(2, 0).Char.UnicodeChar, L'o');
    EXPECT_EQ(cell(2, 7).Char.UnicodeChar, L'Y');
    EXPECT_EQ(cell(2, 8).Char.UnicodeChar, L'x');
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out, &info);
    EXPECT_EQ(info.dwCursorPosition.X, left + 9);
    EXPECT_EQ(info.dwCursorPosition.Y, top + 2);
    screen.hand_over(s);
    EXPECT_EQ(cell(2, 7).Char.UnicodeChar, under.Char.UnicodeChar);
    EXPECT_EQ(cell(2, 8).Char.UnicodeChar, under.Char.UnicodeChar);
    EXPECT_EQ(cell(2, 8).Attributes, under.Attributes);
    GetConsoleScreenBufferInfo(out, &info);
    EXPECT_EQ(info.dwCursorPosition.X, left + 7);
    EXPECT_EQ(info.dwCursorPosition.Y, top + 2);
    screen.give_back();
}
