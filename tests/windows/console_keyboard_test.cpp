// The keyboard of filtmend.exe on a console of the test's own: key events
// written into its input, and Ctrl-C and Ctrl-Break sent as the console's
// control events, as a real keyboard gives them.
#include "platform/windows/console_keyboard.h"

#include <windows.h>

#include <deque>

#include <gtest/gtest.h>

namespace {

// Builds one key event as the console would queue it, pressed once. Without the last two arguments
// it is a press with no Shift, Ctrl or Alt held.
INPUT_RECORD key(WORD vk, WCHAR ch, bool down = true, DWORD state = 0) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
}

class ConsoleKeyboardTest : public testing::Test {
protected:
    void SetUp() override {
        input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        DWORD mode;
        if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) GTEST_SKIP() << "no console here";
        windows::install_control_handler(true, {});
    }
    void TearDown() override {
        if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    }
    void type(std::initializer_list<INPUT_RECORD> records) {
        DWORD n;
        ASSERT_TRUE(WriteConsoleInputW(input, records.begin(), DWORD(records.size()), &n));
    }
    // Waits until the control handler, on its own thread, has seen the event.
    void send(DWORD event) {
        if (!GenerateConsoleCtrlEvent(event, 0) && event == CTRL_BREAK_EVENT)
            GTEST_SKIP() << "this console sends no Ctrl-Break (Wine's does not)";
        ASSERT_EQ(WaitForSingleObject(windows::control_event(), 10000), WAIT_OBJECT_0);
        SetEvent(windows::control_event());  // for the keyboard's own wait
    }
    std::deque<uint16_t> poll(windows::ConsoleKeyboard& kb, virt::Machine& m) {
        kb.poll(m, true);
        return m.key_buffer;
    }

    HANDLE input = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(ConsoleKeyboardTest, KeysComeInTheOrderTypedAndCtrlCAfterThem) {
    windows::ConsoleKeyboard kb(input);
    virt::Machine m;
    type({key('A', L'a'), key('A', L'a', false), key('B', L'b'), key(VK_SHIFT, 0, true, SHIFT_PRESSED)});
    ASSERT_NO_FATAL_FAILURE(send(CTRL_C_EVENT));
    EXPECT_EQ(poll(kb, m), (std::deque<uint16_t>{0x1E61, 0x3062, 0x2E03}));
    kb.give_back();
}

TEST_F(ConsoleKeyboardTest, CtrlBreakEmptiesTheBufferAndLeavesItsWord) {
    windows::ConsoleKeyboard kb(input);
    virt::Machine m;
    m.key_buffer = {0x1E61};
    type({key('B', L'b')});
    send(CTRL_BREAK_EVENT);
    if (IsSkipped()) return;
    EXPECT_EQ(poll(kb, m), (std::deque<uint16_t>{0x0000}));
    kb.give_back();
}

TEST_F(ConsoleKeyboardTest, TheInputModesAreGivenBack) {
    DWORD before = 0, during = 0, after = 0;
    SetConsoleMode(input, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    GetConsoleMode(input, &before);
    {
        windows::ConsoleKeyboard kb(input);
        GetConsoleMode(input, &during);
        kb.give_back();
    }
    GetConsoleMode(input, &after);
    EXPECT_EQ(during & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    EXPECT_NE(during & ENABLE_PROCESSED_INPUT, 0u);  // Ctrl-C as a control event
    EXPECT_EQ(after, before);
}

// The keyboard takes a key from the console only as the program asks for
// one: what was typed after it stays in the console for whoever reads it
// next (the shell, once the program has ended).
TEST_F(ConsoleKeyboardTest, KeysAreTakenFromTheConsoleOneAtATime) {
    FlushConsoleInputBuffer(input);
    windows::ConsoleKeyboard kb(input);
    virt::Machine m;
    type({key('N', L'n'), key('N', L'n', false), key(VK_RETURN, L'\r'), key(VK_RETURN, L'\r', false),
          key('E', L'e'), key('E', L'e', false)});
    EXPECT_EQ(poll(kb, m), (std::deque<uint16_t>{0x316E}));
    DWORD left = 0;
    GetNumberOfConsoleInputEvents(input, &left);
    EXPECT_EQ(left, 5u);  // from the N's release on
    m.key_buffer.clear();
    kb.poll(m, false);  // no wait: the Enter is in the console already
    EXPECT_EQ(m.key_buffer, (std::deque<uint16_t>{0x1C0D}));
    GetNumberOfConsoleInputEvents(input, &left);
    EXPECT_EQ(left, 3u);  // the Enter's release and the E are the shell's
    kb.give_back();
    FlushConsoleInputBuffer(input);
}
