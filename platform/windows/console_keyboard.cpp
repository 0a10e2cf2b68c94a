#include "platform/windows/console_keyboard.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/console_keys.h"
#include "platform/windows/run_guard.h"

namespace windows {

namespace {

constexpr size_t bios_buffer_keys = 15;

std::atomic<int> pending_ctrl_c{0};
std::atomic<bool> pending_ctrl_break{false};
bool breaks_are_keys = false;
std::function<void()> farewell_steps;

HANDLE event_handle() {
    static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_control(DWORD type) {
    if (breaks_are_keys && (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT)) {
        if (type == CTRL_C_EVENT) ++pending_ctrl_c;
        else pending_ctrl_break = true;
        SetEvent(event_handle());
        return TRUE;
    }
    // The end of the program, but not in the middle of a write.
    enter_run_guard();
    if (farewell_steps) farewell_steps();
    ExitProcess(type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? STATUS_CONTROL_C_EXIT : 1);
}

}  // namespace

void install_control_handler(bool break_is_key, std::function<void()> farewell) {
    breaks_are_keys = break_is_key;
    farewell_steps = std::move(farewell);
    event_handle();
    SetConsoleCtrlHandler(on_control, TRUE);
}

ControlEvents take_control_events() {
    ControlEvents e;
    e.ctrl_c = pending_ctrl_c.exchange(0);
    e.ctrl_break = pending_ctrl_break.exchange(false);
    return e;
}

void* control_event() { return event_handle(); }

ConsoleKeyboard::ConsoleKeyboard(void* in) : in_(in) {
    DWORD mode = 0;
    GetConsoleMode(in_, &mode);
    mode_ = mode;
    input_cp_ = GetConsoleCP();
    // Keys one by one without echo; Ctrl-C (and Ctrl-Break) as control
    // events. Quick-edit keeps what the user chose.
    DWORD run_mode = ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS | (mode & ENABLE_QUICK_EDIT_MODE);
    SetConsoleMode(in_, run_mode);
    SetConsoleCP(437);
}

void ConsoleKeyboard::give_back() {
    if (given_back_) return;
    given_back_ = true;
    SetConsoleMode(in_, mode_);
    SetConsoleCP(input_cp_);
}

void ConsoleKeyboard::gather(virt::Machine& m, bool wait) {
    HANDLE handles[2] = {in_, event_handle()};
    DWORD woke = WaitForMultipleObjects(2, handles, FALSE, wait ? INFINITE : 0);
    if (woke == WAIT_FAILED) throw virt::Terminated{1, false};
    // The keys typed before a Ctrl-C are in the console's input already
    // when its control event comes: they are read first.
    ControlEvents e = take_control_events();
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting)) throw virt::Terminated{1, false};
    while (waiting > 0) {
        INPUT_RECORD records[64];
        DWORD n = 0;
        if (!ReadConsoleInputW(in_, records, 64, &n)) throw virt::Terminated{1, false};
        for (DWORD i = 0; i < n; ++i) {
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
            // The Ctrl-Break key's own event; the control handler has it.
            if (k.wVirtualKeyCode == VK_CANCEL) continue;
            uint16_t word = console_key_word(k.bKeyDown, k.wVirtualKeyCode, k.uChar.UnicodeChar, k.dwControlKeyState);
            if (!word) continue;
            for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1); ++r) overflow_.push_back(word);
        }
        waiting = n < waiting ? waiting - n : 0;
    }
    for (int i = 0; i < e.ctrl_c; ++i) overflow_.push_back(0x2E03);
    if (e.ctrl_break) {
        m.key_buffer.clear();
        overflow_.clear();
        m.key_buffer.push_back(0x0000);
    }
    while (!overflow_.empty() && m.key_buffer.size() < bios_buffer_keys) {
        m.key_buffer.push_back(overflow_.front());
        overflow_.pop_front();
    }
}

void ConsoleKeyboard::poll(virt::Machine& m, bool wait) {
    gather(m, false);
    while (wait && m.key_buffer.empty()) {
        if (before_wait) before_wait();
        gather(m, true);
    }
}

}  // namespace windows
