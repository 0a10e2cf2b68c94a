// The native program: the modelled PC with real parts plugged in. The
// current folder is drive C, the terminal is the screen and the keyboard,
// and the process's standard input and output are DOS handles 0 and 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/host/codeset.h"
#include "platform/host/host_drive.h"
#include "platform/host/keyboard.h"
#include "platform/host/streams.h"
#include "platform/host/terminal.h"
#include "platform/host/terminfo.h"
#include "platform/native/command_line.h"
#include "platform/native/machine_screen.h"
#include "platform/native/mirror.h"
#include "platform/native/verdict.h"
#include "platform/native/printable.h"
#include "platform/virtual/machine.h"

namespace {

using virt::HandleKind;

int open_terminal_of(int fd) {
    const char* name = ttyname(fd);
    return name ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
}

// The narrowest screen of the PC.
constexpr int narrowest_terminal = 40;

#if FILTMEND_HAVE_O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // a folder that can be searched, not read
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

void report(const std::string& message) { posix::write_fully(2, "filtmend: " + message + "\n"); }

// The one file the program opens, as DOS names it.
constexpr char target_name[] = "QBASIC.EXE";

// "a, b and c"
std::string listed(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += native::printable(names[i]);
    }
    return s;
}

// --help and --version: standard output only.
int show(const std::string& text) {
    if (posix::write_fully(1, text)) return 0;
    report(std::string("standard output: ") + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int closed = posix::closed_standard_handle();
    if (closed >= 0) {
        const char* names[] = {"input", "output", "error"};
        if (closed != 2) report(std::string("standard ") + names[closed] + " is closed; nothing was done");
        return 2;
    }
    if (!posix::standard_input_readable()) {
        report("standard input cannot be read; nothing was done");
        return 2;
    }
    std::string usage_error;
    switch (native::read_command_line(argc, argv, usage_error)) {
    case native::Command::run:
        break;
    case native::Command::help:
        return show(native::help_text());
    case native::Command::version:
        return show(native::version_text());
    case native::Command::usage_error:
        posix::write_fully(2, usage_error);
        return 2;
    }

    HandleKind in = posix::handle_kind(0, false), out = posix::handle_kind(1, true);
    bool keyboard = in == HandleKind::console;
    int display = out == HandleKind::console ? 1 : keyboard ? open_terminal_of(0) : -1;

    native::TerminalCaps caps;
    posix::KeyDecoder keys;
    if (display >= 0) {
        std::string why;
        if (!posix::read_terminal_description(display, caps, keys, why)) {
            report(why);
            return 1;
        }
        posix::terminal_size(display, caps.rows, caps.columns);
        if (caps.columns < narrowest_terminal) {
            report("the terminal is " + std::to_string(caps.columns) + " columns wide; it needs at least " +
                   std::to_string(narrowest_terminal));
            return 2;
        }
    }
    // The terminal's character set, as the locale names it: the screen's
    // glyphs in it, and typed bytes read in it.
    if (keyboard || display >= 0) {
        posix::Codeset codeset = posix::terminal_codeset();
        if (!codeset.utf8) caps.glyphs = codeset.glyphs;
        if (codeset.typed) keys.set_typed_bytes(*codeset.typed);
    }
    int root = open(".", folder_flags);
    if (root < 0) {
        report(std::string("the current folder cannot be read: ") + std::strerror(errno));
        return 1;
    }

    virt::Machine m;
    m.refuse_registers_not_given = false;  // the tests' check, not the user's
    m.connect(0, in);
    m.connect(1, out);
    // The machine starts with the 80 x 25 screen; set up anew only for another.
    uint8_t mode = display >= 0 && caps.columns < 80 ? 1 : 3;
    uint8_t rows = display >= 0 ? native::screen_rows(caps.rows) : 25;
    if (mode != 3 || rows != 25) m.set_display(virt::Adapter::vga, mode, rows);

    posix::HostDrive drive(root, [&m](uint8_t code, native::Transfer transfer) {
        m.drive_critical_error(code, transfer == native::Transfer::writing);
    });
    m.drive = &drive;
    // Which of two spellings is meant only the user can tell.
    std::vector<std::string> spellings = drive.ambiguous_names(target_name);
    if (!spellings.empty()) {
        report(listed(spellings) + " differ only in case, and none is " + target_name + "; nothing was done");
        return 2;
    }

    std::optional<native::Mirror> mirror;
    // With standard output redirected, its reader may write to the same
    // terminal (filtmend | tee log): the screen then moves the cursor from
    // where that leaves it.
    if (display >= 0) mirror.emplace(caps, out != HandleKind::console);
    posix::OutputFile output(1);
    // The line editor's beeps since the last draw.
    int beeps_rung = 0;
    auto ring = [&] {
        for (; beeps_rung < m.beeps; ++beeps_rung) posix::write_all(display, caps.ring_bell);
    };
    auto draw = [&] {
        if (!mirror) return;
        posix::write_all(display, mirror->update(native::screen_image(m)));
        posix::set_farewell(display, mirror->give_back());
        ring();
    };
    // The whole screen again, at the terminal's size now.
    auto redraw_all = [&] {
        int rows = caps.rows, columns = caps.columns;
        posix::terminal_size(display, rows, columns);
        mirror->resize(rows, columns);
    };
    // The screen before redirected output goes out: its reader may write to
    // the same terminal, after the screen's clear, and where the echo was.
    auto draw_before_output = [&] {
        if (!mirror || !output.pending()) return draw();
        posix::write_all(display, mirror->hand_over(native::screen_image(m)));
        posix::set_farewell(display, mirror->give_back());
        ring();
    };
    // Before any answer is taken, what was written must have gone out: a
    // program that cannot show its warning must not act.
    auto send_output = [&] {
        draw_before_output();
        if (!output.flush()) throw virt::Terminated{1, false};
    };

    posix::ignore_write_signals();
    posix::install_signal_handlers(keyboard, keyboard || display >= 0);
    if (display >= 0) posix::set_farewell(display, caps.attributes_off + caps.cursor_visible);

    std::optional<posix::HostKeyboard> kb;
    if (keyboard) {
        posix::enter_raw_mode(0);
        kb.emplace(0, std::move(keys));
        kb->before_wait = draw;
        kb->on_resize = redraw_all;
    }
    // What the run has shown so far must be out before the file steps: a
    // failed write then leaves the file alone.
    drive.before_open = send_output;
    m.poll_keys = [&](virt::Machine& machine, bool wait) {
        send_output();
        if (kb) kb->poll(machine, wait);
        else if (wait) throw virt::Terminated{1, false};  // no keyboard will ever answer
    };

    std::optional<posix::InputFile> input;
    if (in == HandleKind::file) {
        input.emplace(0);
        input->before_read = [&] {
            posix::listen_for_break();
            send_output();
        };
        // A Ctrl-C (SIGINT) while the answer is read from a pipe or file is
        // the Break; the terminal's own echo of it ("^C") is drawn over.
        input->interrupt_fd = posix::signal_events_fd();
        input->on_interrupt = [&] {
            posix::SignalEvents e = posix::take_signal_events();
            if (mirror && (e.resized || e.ctrl_break)) redraw_all();
            if (e.ctrl_break && pc::break_wanted()) pc::take_break();
        };
        m.stdin_source = [&](uint8_t& b) { return input->next(b); };
    }
    if (out == HandleKind::file)
        m.stdout_sink = [&](uint8_t b) {
            if (!output.put(b)) throw virt::Terminated{1, false};
        };

    auto give_back = [&] {
        draw_before_output();
        output.finish();
        posix::give_terminal_back();
        return native::RunEnd{output.error() ? std::strerror(output.error()) : "", drive.changed_file()};
    };
    return native::run_program(m, give_back, report);
}
