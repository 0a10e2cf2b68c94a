// filtmend.exe: the modelled PC with Windows' parts plugged in. The current
// folder is drive C, the console is the screen and the keyboard, and the
// process's standard input and output are DOS handles 0 and 1.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/native/command_line.h"
#include "platform/native/machine_screen.h"
#include "platform/native/printable.h"
#include "platform/native/verdict.h"
#include "platform/virtual/machine.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/help_text.h"
#include "platform/windows/run_guard.h"
#include "platform/windows/streams.h"
#include "platform/windows/windows_drive.h"
#include "platform/windows/windows_errors.h"

namespace {

using virt::HandleKind;

// The narrowest screen of the PC.
constexpr int narrowest_console = 40;

// Windows' line end for the program's own texts.
std::string with_cr_lf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void report(const std::string& message) {
    uint32_t e;
    if (void* err = windows::standard_handle(2)) windows::write_fully(err, with_cr_lf("filtmend: " + message + "\n"), e);
}

// The help and the version: standard output only.
int show(const std::string& text) {
    uint32_t e = 0;
    if (windows::write_fully(windows::standard_handle(1), with_cr_lf(text), e)) return 0;
    report(std::string("standard output: ") + windows::error_text(e));
    return 1;
}

std::wstring current_folder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(n, L'\0');
    n = GetCurrentDirectoryW(n, path.data());
    path.resize(n);
    if (!path.empty() && path.back() == L'\\') path.pop_back();  // the root of a drive
    return path;
}

windows::ConsoleScreen* screen_to_give_back = nullptr;
windows::ConsoleKeyboard* keyboard_to_give_back = nullptr;

void give_console_back() {
    if (screen_to_give_back) screen_to_give_back->give_back();
    if (keyboard_to_give_back) keyboard_to_give_back->give_back();
}

// A crash gives the console back too before Windows ends the process.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    give_console_back();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
    const char* names[] = {"input", "output", "error"};
    for (int i = 0; i < 3; ++i)
        if (!windows::standard_handle(i)) {
            if (i != 2) report(std::string("standard ") + names[i] + " is closed; nothing was done");
            return 2;
        }
    std::string usage_error;
    switch (native::read_command_line(argc, argv, usage_error, native::Convention::windows)) {
    case native::Command::run:
        break;
    case native::Command::help:
        return show(windows::help_text());
    case native::Command::version:
        return show(native::version_text());
    case native::Command::usage_error: {
        uint32_t e;
        windows::write_fully(windows::standard_handle(2), with_cr_lf(usage_error), e);
        return 2;
    }
    }

    void* in_handle = windows::standard_handle(0);
    void* out_handle = windows::standard_handle(1);
    HandleKind in = windows::handle_kind(in_handle, false), out = windows::handle_kind(out_handle, true);
    bool keyboard = in == HandleKind::console;
    void* display = out == HandleKind::console ? out_handle : nullptr;
    if (!display && keyboard) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) display = console;
    }

    std::optional<windows::ConsoleScreen> screen;
    if (display) {
        screen.emplace();
        // With standard output redirected its reader may write to the same
        // console (filtmend | more): the screen then draws only from where
        // that leaves the cursor.
        if (!screen->open(display, out != HandleKind::console)) {
            screen.reset();
        } else if (screen->columns() < narrowest_console) {
            int columns = screen->columns();
            screen->give_back();
            report("the console is " + std::to_string(columns) + " columns wide; it needs at least " +
                   std::to_string(narrowest_console));
            return 2;
        }
    }
    screen_to_give_back = screen ? &*screen : nullptr;
    SetUnhandledExceptionFilter(on_crash);

    virt::Machine m;
    m.refuse_registers_not_given = false;  // the tests' check, not the user's
    m.connect(0, in);
    m.connect(1, out);
    // The machine starts with the 80 x 25 screen; set up anew only for another.
    uint8_t mode = screen && screen->columns() < 80 ? 1 : 3;
    uint8_t rows = screen ? native::screen_rows(screen->rows()) : 25;
    if (mode != 3 || rows != 25) m.set_display(virt::Adapter::vga, mode, rows);

    windows::WindowsDrive drive(current_folder(), [&m](uint8_t code, native::Transfer transfer) {
        m.drive_critical_error(code, transfer == native::Transfer::writing);
    });
    m.drive = &drive;

    windows::OutputFile output(out_handle);
    // The line editor's beeps since the last draw, each as the PC gives it.
    int beeps_sounded = 0;
    auto sound_beeps = [&] {
        for (; beeps_sounded < m.beeps; ++beeps_sounded) windows::beep();
    };
    auto draw = [&] {
        if (!screen) return;
        {
            windows::RunGuard guard;
            screen->draw(native::screen_image(m));
        }
        sound_beeps();
    };
    // The screen before redirected output goes out: its reader may write to
    // the same console, where the echo was.
    auto hand_over = [&] {
        if (!screen || !output.pending()) return;
        {
            windows::RunGuard guard;
            screen->hand_over(native::screen_image(m));
        }
        sound_beeps();
    };
    // Before any answer is taken, what was written must have gone out: a
    // program that cannot show its warning must not act.
    auto send_output = [&] {
        hand_over();
        if (!output.flush()) throw virt::Terminated{1, false};
    };

    // What the run has shown so far must be out before the file steps: a
    // failed write then leaves the file alone.
    drive.before_open = send_output;

    std::optional<windows::ConsoleKeyboard> kb;
    if (keyboard) {
        kb.emplace(in_handle);
        keyboard_to_give_back = &*kb;
        kb->before_wait = draw;
    }
    if (screen || keyboard) windows::install_control_handler(keyboard, give_console_back);
    // Last of the set-up: a title shows that the keys are the program's now.
    if (screen) screen->show_title();
    m.poll_keys = [&](virt::Machine& machine, bool wait) {
        send_output();
        if (kb) kb->poll(machine, wait);
        else if (wait) throw virt::Terminated{1, false};  // no keyboard will ever answer
    };

    std::optional<windows::InputFile> input;
    if (in == HandleKind::file) {
        input.emplace(in_handle);
        input->before_read = [&] {
            send_output();
            draw();
        };
        m.stdin_source = [&](uint8_t& b) { return input->next(b); };
    }
    if (out == HandleKind::file)
        m.stdout_sink = [&](uint8_t b) {
            if (!output.put(b)) throw virt::Terminated{1, false};
        };

    auto give_back = [&] {
        hand_over();
        draw();
        output.flush();
        windows::RunGuard guard;
        give_console_back();
        return native::RunEnd{output.error() ? windows::error_text(output.error()) : "", drive.changed_file()};
    };
    return native::run_program(m, give_back, [](const std::string& failure) {
        windows::RunGuard guard;
        report(failure);
    });
}
