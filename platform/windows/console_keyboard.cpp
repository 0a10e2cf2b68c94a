#include "platform/windows/console_keyboard.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/console_keys.h"
#include "platform/windows/run_guard.h"

namespace windows {

namespace {

// The BIOS ring has 16 words, and one stays free to tell full from empty.
constexpr size_t bios_buffer_keys = 15;

// Ctrl-C is counted because each one becomes a key; for Ctrl-Break a flag will do, as one empties
// everything.
std::atomic<int> pending_ctrl_c{0};
std::atomic<bool> pending_ctrl_break{false};
bool breaks_are_keys = false;
std::function<void()> farewell_steps;

HANDLE event_handle() {
    // Auto-reset: a wait that it ends also clears it. A signal that comes between waits stays set
    // for the next.
    static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_control(DWORD type) {
    if (breaks_are_keys && (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT)) {
        if (type == CTRL_C_EVENT) ++pending_ctrl_c;
        else pending_ctrl_break = true;
        SetEvent(event_handle());
        // TRUE stops Windows from going on to its default handler, which would end the process.
        return TRUE;
    }
    // The end of the program, but not in the middle of a write.
    enter_run_guard();
    if (farewell_steps) farewell_steps();
    ExitProcess(type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? STATUS_CONTROL_C_EXIT : 1);
}

// The key words of one console event: none for most, more than one for a
// key held down.
void add_words(const INPUT_RECORD& record, std::deque<uint16_t>& words) {
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    // The Ctrl-Break key's own event; the control handler has it.
    if (k.wVirtualKeyCode == VK_CANCEL) return;
    uint16_t word = console_key_word(k.bKeyDown, k.wVirtualKeyCode, k.uChar.UnicodeChar, k.dwControlKeyState);
    if (!word) return;
    for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1); ++r) words.push_back(word);
}

}  // namespace

void install_control_handler(bool break_is_key, std::function<void()> farewell) {
    breaks_are_keys = break_is_key;
    farewell_steps = std::move(farewell);
    event_handle();
    // A parent may have started the program with Ctrl-C ignored (a new
    // process group, as start /b does); with a keyboard it is the Break.
    if (break_is_key) SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(on_control, TRUE);
}

ControlEvents take_control_events() {
    ControlEvents e;
    // Reads and clears in one step, so a Ctrl-C arriving meanwhile is kept for the next call.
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

// Takes events from the console up to the first that makes a key, or all
// that are waiting; the rest stay there for whoever reads the console next
// (the shell, once the program has ended).
void ConsoleKeyboard::take_events(bool all) {
    for (;;) {
        INPUT_RECORD records[64];
        DWORD n = 0;
        if (!PeekConsoleInputW(in_, records, 64, &n)) throw virt::Terminated{1, false};
        DWORD used = 0;
        bool key = false;
        while (used < n && (all || !key)) {
            size_t before = overflow_.size();
            add_words(records[used++], overflow_);
            key = overflow_.size() > before;
        }
        for (DWORD read = 0; read < used;) {
            DWORD got = 0;
            if (!ReadConsoleInputW(in_, records, used - read, &got) || got == 0) throw virt::Terminated{1, false};
            read += got;
        }
        if (n < 64 || (key && !all)) return;
    }
}

void ConsoleKeyboard::gather(virt::Machine& m, bool wait) {
    if (m.key_buffer.empty() && !overflow_.empty()) wait = false;
    HANDLE handles[2] = {in_, event_handle()};
    // Events left in the console by an earlier take need no wait. Wine does
    // not always signal the handle for them, so the wait looks again now
    // and then rather than trust the handle alone.
    for (DWORD pending = 0; wait;) {
        if (GetNumberOfConsoleInputEvents(in_, &pending) && pending > 0) break;
        DWORD woke = WaitForMultipleObjects(2, handles, FALSE, 100);
        if (woke == WAIT_FAILED) throw virt::Terminated{1, false};
        if (woke != WAIT_TIMEOUT) break;
    }
    ControlEvents e = take_control_events();
    if (e.ctrl_c || e.ctrl_break) {
        // The keys typed before a Ctrl-C or a Ctrl-Break are in the
        // console's input already when its control event comes.
        take_events(true);
    } else if (m.key_buffer.empty() && overflow_.empty()) {
        // One key at a time, as the program asks for it.
        take_events(false);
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
    // Waking is not enough: a key release or a mouse event ends the wait but yields no word.
    while (wait && m.key_buffer.empty()) {
        if (before_wait) before_wait();
        gather(m, true);
    }
}

}  // namespace windows
