// The terminal's modes for the run, and giving them back on every way out:
// the normal end, a signal that ends the program, a crash.
#pragma once

#include <string>
#include <string_view>

namespace posix {

// Raw input on the terminal at fd, its modes saved first: every key comes
// as its bytes (Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-\ too), Enter as CR, no echo.
// Output processing is left as it was.
bool enter_raw_mode(int fd);

// The bytes that give the terminal at fd its own attributes and cursor
// back; sent by give_terminal_back.
void set_farewell(int fd, std::string_view bytes);

// Sends the farewell and puts the saved modes back, once. Safe in a signal
// handler.
void give_terminal_back();

// Every signal whose default ends the process (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, the real-time ones, the crash signals, ...) gives the
// terminal back and ends the program by the same signal; one that the
// start ignored stays ignored. SIGINT is Ctrl-Break when a keyboard reads it
// (break_is_key); else it is noted as one only after listen_for_break, and
// dropped before. SIGWINCH is noted. With a keyboard, SIGTSTP gives the
// terminal back and stops the program, and SIGCONT puts raw mode back and
// is noted. In the background the terminal is the shell's: it is neither
// given back nor taken again. Without a terminal (holds_terminal false)
// there is nothing to give back, and the ending signals keep their own
// actions.
void install_signal_handlers(bool break_is_key, bool holds_terminal);

// From now on SIGINT is a Ctrl-Break, for redirected input: the answer is
// being read.
void listen_for_break();

// SIGPIPE and SIGXFSZ ignored: the failed write says what happened (a
// reader that has gone; the file-size limit, a short write as on a full
// disk).
void ignore_write_signals();

// Readable when a Ctrl-Break, a size change or a continue has come.
int signal_events_fd();
struct SignalEvents {
    bool ctrl_break = false;
    bool resized = false;
    bool continued = false;  // the terminal shows something else now
};
SignalEvents take_signal_events();

// The terminal's rows and columns; false when fd is not a terminal.
bool terminal_size(int fd, int& rows, int& columns);

// Writes everything, whatever the failures.
void write_all(int fd, std::string_view bytes);

}  // namespace posix
