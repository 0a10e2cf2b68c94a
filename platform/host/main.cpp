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

#include "platform/entry.h"
#include "platform/pc.h"
#include "platform/host/host_drive.h"
#include "platform/host/keyboard.h"
#include "platform/host/streams.h"
#include "platform/host/terminal.h"
#include "platform/host/terminfo.h"
#include "platform/native/command_line.h"
#include "platform/native/machine_screen.h"
#include "platform/native/mirror.h"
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

void report(const std::string& message) { host::write_fully(2, "filtmend: " + message + "\n"); }

// The one file the program opens, as DOS names it.
constexpr char target_name[] = "QBASIC.EXE";

// "a, b and c"
std::string listed(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += host::printable(names[i]);
    }
    return s;
}

// --help and --version: standard output only.
int show(const std::string& text) {
    if (host::write_fully(1, text)) return 0;
    report(std::string("standard output: ") + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int closed = host::closed_standard_handle();
    if (closed >= 0) {
        const char* names[] = {"input", "output", "error"};
        if (closed != 2) report(std::string("standard ") + names[closed] + " is closed; nothing was done");
        return 2;
    }
    if (!host::standard_input_readable()) {
        report("standard input cannot be read; nothing was done");
        return 2;
    }
    std::string usage_error;
    switch (host::read_command_line(argc, argv, usage_error)) {
    case host::Command::run:
        break;
    case host::Command::help:
        return show(host::help_text());
    case host::Command::version:
        return show(host::version_text());
    case host::Command::usage_error:
        host::write_fully(2, usage_error);
        return 2;
    }

    HandleKind in = host::handle_kind(0, false), out = host::handle_kind(1, true);
    bool keyboard = in == HandleKind::console;
    int display = out == HandleKind::console ? 1 : keyboard ? open_terminal_of(0) : -1;

    host::TerminalCaps caps;
    host::KeyDecoder keys;
    if (display >= 0) {
        std::string why;
        if (!host::read_terminal_description(display, caps, keys, why)) {
            report(why);
            return 1;
        }
        host::terminal_size(display, caps.rows, caps.columns);
        if (caps.columns < narrowest_terminal) {
            report("the terminal is " + std::to_string(caps.columns) + " columns wide; it needs at least " +
                   std::to_string(narrowest_terminal));
            return 2;
        }
    }
    int root = open(".", folder_flags);
    if (root < 0) {
        report(std::string("the current folder cannot be read: ") + std::strerror(errno));
        return 1;
    }

    virt::Machine m;
    m.connect(0, in);
    m.connect(1, out);
    // The machine starts with the 80 x 25 screen; set up anew only for another.
    uint8_t mode = display >= 0 && caps.columns < 80 ? 1 : 3;
    uint8_t rows = display >= 0 ? host::screen_rows(caps.rows) : 25;
    if (mode != 3 || rows != 25) m.set_display(virt::Adapter::vga, mode, rows);

    host::HostDrive drive(root, [&m](uint8_t code, host::Transfer transfer) {
        m.drive_critical_error(code, transfer == host::Transfer::writing);
    });
    m.drive = &drive;
    // Which of two spellings is meant only the user can tell.
    std::vector<std::string> spellings = drive.ambiguous_names(target_name);
    if (!spellings.empty()) {
        report(listed(spellings) + " differ only in case, and none is " + target_name + "; nothing was done");
        return 2;
    }

    std::optional<host::Mirror> mirror;
    // With standard output redirected, its reader may write to the same
    // terminal (filtmend | tee log): the screen then moves the cursor from
    // where that leaves it.
    if (display >= 0) mirror.emplace(caps, out != HandleKind::console);
    host::OutputFile output(1);
    auto draw = [&] {
        if (!mirror) return;
        host::write_all(display, mirror->update(host::screen_image(m)));
        host::set_farewell(display, mirror->give_back());
    };
    // The whole screen again, at the terminal's size now.
    auto redraw_all = [&] {
        int rows = caps.rows, columns = caps.columns;
        host::terminal_size(display, rows, columns);
        mirror->resize(rows, columns);
    };
    // The screen before redirected output goes out: its reader may write to
    // the same terminal, after the screen's clear, and where the echo was.
    auto draw_before_output = [&] {
        if (!mirror || !output.pending()) return draw();
        host::write_all(display, mirror->hand_over(host::screen_image(m)));
        host::set_farewell(display, mirror->give_back());
    };
    // Before any answer is taken, what was written must have gone out: a
    // program that cannot show its warning must not act.
    auto send_output = [&] {
        draw_before_output();
        if (!output.flush()) throw virt::Terminated{1, false};
    };

    host::ignore_write_signals();
    host::install_signal_handlers(keyboard, keyboard || display >= 0);
    if (display >= 0) host::set_farewell(display, caps.attributes_off + caps.cursor_visible);

    std::optional<host::HostKeyboard> kb;
    if (keyboard) {
        host::enter_raw_mode(0);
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

    std::optional<host::InputFile> input;
    if (in == HandleKind::file) {
        input.emplace(0);
        input->before_read = [&] {
            host::listen_for_break();
            send_output();
        };
        // A Ctrl-C (SIGINT) while the answer is read from a pipe or file is
        // the Break; the terminal's own echo of it ("^C") is drawn over.
        input->interrupt_fd = host::signal_events_fd();
        input->on_interrupt = [&] {
            host::SignalEvents e = host::take_signal_events();
            if (mirror && (e.resized || e.ctrl_break)) redraw_all();
            if (e.ctrl_break && pc::break_wanted()) pc::take_break();
        };
        m.stdin_source = [&](uint8_t& b) { return input->next(b); };
    }
    if (out == HandleKind::file)
        m.stdout_sink = [&](uint8_t b) {
            if (!output.put(b)) throw virt::Terminated{1, false};
        };

    auto finish = [&](int code, std::string failure) {
        draw_before_output();
        output.finish();
        host::give_terminal_back();
        std::string changed = drive.changed_file();
        if (output.error()) {
            failure = std::string("standard output: ") + std::strerror(output.error()) + "; the run was stopped";
            if (!changed.empty()) failure += " after " + host::printable(changed) + " was changed";
            code = 1;
        } else if (code != 0 && !changed.empty() && failure.empty()) {
            failure = "the run failed after " + host::printable(changed) + " was changed";
        }
        if (!failure.empty()) report(failure);
        return code;
    };
    // The program's own end leaves the process at once: nothing is held
    // that the system does not take back.
    m.on_terminate = [&](uint8_t code) { std::_Exit(finish(code, "")); };

    int code = 1;
    std::string failure;
    try {
        code = m.run([] { program_entry(); });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return finish(code, failure);
}
