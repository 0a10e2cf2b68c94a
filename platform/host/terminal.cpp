#include "platform/host/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace posix {

namespace {

// Plain storage: the signal handlers read it.
struct SavedModes {
    int fd = -1;
    termios modes, raw;
};
SavedModes saved[2];
int saved_count = 0;

char farewell[256];
size_t farewell_length = 0;
int farewell_fd = -1;

volatile sig_atomic_t given_back = 0;
bool break_key = false;
volatile sig_atomic_t break_listening = 0;
int events[2] = {-1, -1};

void write_raw(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= size_t(w);
    }
}

void fatal_signal(int sig) {
    give_terminal_back();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as soon as this handler returns
}

// keep_ignored: a signal that the start ignored (nohup, a background job)
// stays ignored.
void handle(int sig, void (*handler)(int), bool keep_ignored = false) {
    struct sigaction sa, before;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    if (sigaction(sig, &sa, &before) == 0 && keep_ignored && before.sa_handler == SIG_IGN)
        sigaction(sig, &before, nullptr);
}

// Whether the terminal at fd is this process's to change: a process in a
// background group that writes its modes is stopped (SIGTTOU), and they are
// the shell's then. A terminal that is not the controlling one has no
// foreground group to ask.
bool in_foreground(int fd) {
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

// The farewell and the saved modes, as often as needed; in the background
// the terminal is left as the shell has it.
void restore_terminal() {
    if (farewell_fd >= 0 && in_foreground(farewell_fd)) write_raw(farewell_fd, farewell, farewell_length);
    for (int i = 0; i < saved_count; ++i)
        if (in_foreground(saved[i].fd)) tcsetattr(saved[i].fd, TCSANOW, &saved[i].modes);
}

// The pipe that carries the signals' events, close-on-exec and not
// blocking; without pipe2 set one flag after the other.
bool event_pipe(int fds[2]) {
#if FILTMEND_HAVE_PIPE2
    return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
#else
    if (pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i)
        if (fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0 || fcntl(fds[i], F_SETFL, O_NONBLOCK) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
    return true;
#endif
}

void post_event(char c) {
    int saved_errno = errno;
    if (events[1] >= 0) (void)!::write(events[1], &c, 1);
    errno = saved_errno;
}

// Continued in the foreground (after our own stop or a SIGSTOP): raw mode
// again, and the screen drawn anew in place of whatever the shell wrote
// meanwhile. Continued in the background, the terminal stays the shell's
// until the program is brought to the foreground and continued again.
void resume(int) {
    if (given_back) return;
    int saved_errno = errno;
    bool foreground = true;
    for (int i = 0; i < saved_count; ++i) {
        if (!in_foreground(saved[i].fd)) foreground = false;
        else tcsetattr(saved[i].fd, TCSANOW, &saved[i].raw);
    }
    if (foreground && (farewell_fd < 0 || in_foreground(farewell_fd))) post_event('C');
    errno = saved_errno;
}

// Stopped by a signal: the shell gets the terminal as it was, and the
// process stops as SIGTSTP's own action would stop it.
void suspend(int sig) {
    if (given_back) return;
    int saved_errno = errno;
    restore_terminal();
    signal(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
    handle(sig, suspend);
    // Also when the kernel dropped the stop (a group without a job control
    // shell): the run goes on either way.
    resume(0);
    errno = saved_errno;
}

void note_event(int sig) {
    if (sig == SIGINT && !break_key && !break_listening) return;
    post_event(sig == SIGINT ? 'B' : 'W');
}

}  // namespace

bool enter_raw_mode(int fd) {
    if (saved_count == 2) return false;
    termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    saved[saved_count].modes = t;
    saved[saved_count].fd = fd;
    ++saved_count;
    // Input only: output processing stays as it was, for what other
    // programs write to the terminal meanwhile (the reader of a pipe).
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    saved[saved_count - 1].raw = t;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void set_farewell(int fd, std::string_view bytes) {
    // The handlers read it: none may run while it changes.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    farewell_length = std::min(bytes.size(), sizeof farewell);
    std::memcpy(farewell, bytes.data(), farewell_length);
    farewell_fd = fd;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void give_terminal_back() {
    if (given_back) return;
    given_back = 1;
    restore_terminal();
}

void install_signal_handlers(bool break_is_key, bool holds_terminal) {
    break_key = break_is_key;
    if (events[0] < 0 && !event_pipe(events)) events[0] = events[1] = -1;
    if (!holds_terminal) {
        handle(SIGINT, note_event, true);
        return;
    }
    // A fault in the program itself ends it whatever the start ignored.
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) handle(sig, fatal_signal);
    // Every other signal whose default ends the process, unless the start
    // ignored it.
    std::vector<int> ending = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
#ifdef SIGPOLL
    ending.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    ending.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ending.push_back(sig);
#endif
    for (int sig : ending) handle(sig, fatal_signal, true);
    handle(SIGINT, note_event, true);
    handle(SIGWINCH, note_event);
    if (break_is_key) {
        handle(SIGTSTP, suspend);
        handle(SIGCONT, resume);
    }
}

void listen_for_break() { break_listening = 1; }

void ignore_write_signals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int signal_events_fd() { return events[0]; }

SignalEvents take_signal_events() {
    SignalEvents e;
    char buf[64];
    ssize_t n;
    while (events[0] >= 0 && (n = ::read(events[0], buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'B') e.ctrl_break = true;
            if (buf[i] == 'W') e.resized = true;
            if (buf[i] == 'C') e.continued = true;
        }
    }
    return e;
}

bool terminal_size(int fd, int& rows, int& columns) {
    winsize w;
    if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return false;
    rows = w.ws_row;
    columns = w.ws_col;
    return true;
}

void write_all(int fd, std::string_view bytes) { write_raw(fd, bytes.data(), bytes.size()); }

}  // namespace posix
