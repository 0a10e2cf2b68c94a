#include "tests/host/native.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/target_file.h"

namespace native {

namespace {

// Generous: a busy machine with two cores may take many seconds to start
// Wine; only a failing wait takes all of it.
constexpr auto patience = std::chrono::seconds(60);
constexpr auto poll_step = std::chrono::milliseconds(20);
// An operating system command that tmux ignores, as printf writes it.
constexpr char end_marker_script[] = "\\033]7777;end\\007";
constexpr char end_marker[] = "\033]7777;end\007";

struct Spawned {
    int status = 0;
    std::string output, errors;
};

// Reads both pipes to their ends.
void collect(int out, int err, std::string& output, std::string& errors) {
    // A handle of -1 is skipped by poll, so a pipe that isn't collected needs no case of its own.
    // Waiting on both at once keeps the child from blocking on one full pipe while the other is
    // being read.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&output, &errors};
    int open_pipes = (out >= 0) + (err >= 0);
    while (open_pipes > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report only a hang-up,
            // and the read of 0 bytes is what ends it.
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
}

// fork and exec with the standard handles given; collects standard output
// when stdout_fd is -1, and standard error when collect_errors.
Spawned spawn(const std::vector<std::string>& argv, const fs::path& folder, int stdin_fd, int stdout_fd,
              bool detach, bool collect_errors = false, const std::vector<int>& closed = {},
              bool unprivileged = false) {
    // Both ends are close-on-exec, so the program keeps just the copies that dup2 makes on 1 and
    // 2; dup2 doesn't pass that flag on.
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (stdout_fd < 0 && pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (collect_errors && pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        if (detach) setsid();  // no controlling terminal
        // The child leaves by _exit, which runs none of the parent's exit handlers and flushes
        // none of its buffers. 126 stands for a folder that can't be entered, 127 below for a
        // program that can't be started.
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        int in = stdin_fd >= 0 ? stdin_fd : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(stdout_fd >= 0 ? stdout_fd : out[1], 1);
        if (err[1] >= 0) dup2(err[1], 2);
        // Comes after the dup2 calls, which would otherwise open these handles again.
        for (int fd : closed) close(fd);
        // The drop takes effect at execv, where root's new capabilities are limited by the
        // bounding set. Numbers the kernel doesn't know just make prctl fail, which does no harm
        // here.
        if (unprivileged)  // root without capabilities: the mode bits hold for it too
            for (int cap = 0; cap <= 63; ++cap) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Spawned s;
    // The parent's copies of the write ends must go first: while one is open, collect never sees
    // the end of that pipe.
    if (out[1] >= 0) close(out[1]);
    if (err[1] >= 0) close(err[1]);
    collect(out[0], err[0], s.output, s.errors);
    // Waits after the pipes are drained; the other way round, a child with more output than a pipe
    // holds would never finish.
    waitpid(pid, &s.status, 0);
    return s;
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The flush brings a write error out here, where it can be thrown; the destructor would drop
    // it.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // No value means the file couldn't be opened; an empty file gives an empty string. Callers
    // polling for a file rely on the difference.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string target_bytes(const std::string& at_pattern) {
    std::vector<uint8_t> bytes = test::target_file(at_pattern);
    return std::string(bytes.begin(), bytes.end());
}

Finished run_detached(const std::vector<std::string>& argv, const fs::path& folder, const Handles& h) {
    int out_fd = h.stdout_fd;
    if (out_fd < 0 && h.stdout_path)
        out_fd = open(h.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Spawned s = spawn(argv, folder, h.stdin_fd, out_fd, true, true, h.closed, h.unprivileged);
    // Closes the handle opened here from stdout_path; one passed in by the caller stays the
    // caller's.
    if (out_fd >= 0 && out_fd != h.stdout_fd) close(out_fd);
    Finished f;
    f.exit_code = WIFEXITED(s.status) ? WEXITSTATUS(s.status) : -1;
    f.output = s.output;
    f.errors = s.errors;
    return f;
}

Finished run_detached(const std::vector<std::string>& argv, const fs::path& folder, int stdin_fd,
                      const std::optional<fs::path>& stdout_path) {
    Handles h;
    h.stdin_fd = stdin_fd;
    h.stdout_path = stdout_path;
    return run_detached(argv, folder, h);
}

TmuxPane::TmuxPane(const fs::path& control, const Launch& launch) : control_(control) {
    socket_ = (control / "tmux.sock").string();
    // A terminal that shows UTF-8, as most are, unless the prefix says
    // otherwise.
    std::string program =
        "export LC_ALL=C.UTF-8\n" + launch.prefix + "\necho $$ > " + shell_quote((control / "pid").string()) + "\nexec " +
        (launch.command.empty() ? shell_quote(FILTMEND_PROGRAM) : launch.command) + " " + launch.redirections + "\n";
    write_file(control / "program.sh", program);
    // The run waits until the pane's output is recorded; at its end a marker
    // that changes nothing on the screen closes the record.
    std::string script =
        "while [ ! -e " + shell_quote((control / "go").string()) + " ]; do sleep 0.01; done\n"
        "cd " + shell_quote(launch.folder.string()) + " || exit 1\n"
        "stty -g > " + shell_quote((control / "modes.before").string()) + "\n" +
        launch.launcher + " sh " + shell_quote((control / "program.sh").string()) + "\n"
        "echo $? > " + shell_quote((control / "exit.code").string()) + "\n"
        "stty -g > " + shell_quote((control / "modes.after").string()) + "\n"
        "printf '" + std::string(end_marker_script) + "'\n"
        "exec sleep 600\n";
    write_file(control / "run.sh", script);
    tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(launch.columns), "-y",
          std::to_string(launch.rows), "sh " + shell_quote((control / "run.sh").string())});
    tmux({"pipe-pane", "-O", "cat > " + shell_quote((control / "output.log").string())});
    write_file(control / "go", "");
}

TmuxPane::~TmuxPane() { tmux({"kill-server"}); }

// Each call is a separate tmux client that reaches this pane's server through its socket. Just
// standard output is returned, not the exit status.
std::string TmuxPane::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TMUX_PROGRAM, "-u", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, {}, -1, -1, false).output;
}

std::string TmuxPane::format(const std::string& f) {
    std::string s = tmux({"display-message", "-p", f});
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// With -l the text is sent literally; without it, as in send_key, a word such as Enter would be
// taken for the key of that name.
void TmuxPane::send_text(const std::string& text) { tmux({"send-keys", "-l", text}); }
void TmuxPane::send_key(const std::string& name) { tmux({"send-keys", name}); }

pid_t TmuxPane::program_pid() {
    std::optional<std::string> pid = read_file(control_ / "pid");
    return pid ? pid_t(std::atoi(pid->c_str())) : -1;
}

void TmuxPane::signal_program(int sig) {
    pid_t pid = program_pid();
    // The check matters: kill with 0 would signal the test's own process group, and with -1 every
    // process it may signal. program_pid gives -1 before the pid file exists and 0 while it is
    // still empty.
    if (pid > 0) kill(pid, sig);
}

std::vector<std::string> TmuxPane::rows() {
    std::vector<std::string> out;
    std::istringstream in(tmux({"capture-pane", "-p"}));
    for (std::string line; std::getline(in, line);) out.push_back(rtrim(line));
    return out;
}

int TmuxPane::cursor_row() { return std::atoi(format("#{cursor_y}").c_str()) + 1; }
int TmuxPane::cursor_col() { return std::atoi(format("#{cursor_x}").c_str()) + 1; }
bool TmuxPane::cursor_visible() { return format("#{cursor_flag}") == "1"; }
bool TmuxPane::bell_rung() { return format("#{window_bell_flag}") == "1"; }

std::string TmuxPane::screen_text() {
    std::string s;
    int n = 1;
    for (const std::string& r : rows()) {
        s += (n < 10 ? " " : "") + std::to_string(n) + "|" + r + "\n";
        ++n;
    }
    return s + "cursor " + std::to_string(cursor_row()) + " " + std::to_string(cursor_col());
}

bool TmuxPane::wait_until(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    // The condition is tested before the clock, so it gets at least one try, and one that already
    // holds costs no sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_step);
    }
    return true;
}

bool TmuxPane::wait_for_end() {
    // The shell creates modes.after before stty fills it, hence the test for size. It is written
    // after exit.code, so exit_code can be read once this returns true. Success is remembered;
    // after a timeout another call waits anew.
    if (!ended_)
        ended_ = wait_until([&] { return fs::exists(control_ / "modes.after") && fs::file_size(control_ / "modes.after") > 0; });
    return ended_;
}

bool TmuxPane::keys_taken() {
    if (tty_.empty()) tty_ = format("#{pane_tty}");
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
    int fd = open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios t;
    int waiting = -1;
    // Cleared ICANON is what counts as raw here. An empty queue alone wouldn't do, since keys may
    // be sent before the program has switched modes.
    bool raw = tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON);
    if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
    close(fd);
    return raw && waiting == 0;
}

int TmuxPane::waiting_input() {
    if (tty_.empty()) tty_ = format("#{pane_tty}");
    int fd = open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int waiting = -1;
    if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
    close(fd);
    return waiting;
}

bool TmuxPane::modes_as_before() {
    if (tty_.empty()) tty_ = format("#{pane_tty}");
    std::optional<std::string> before = read_file(control_ / "modes.before");
    FILE* p = popen(("stty -g -F " + shell_quote(tty_)).c_str(), "r");
    if (!p) return false;
    std::string now;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) now.append(buf, n);
    // Both texts come from stty -g and are compared whole, final newline included. An empty or
    // absent record counts as a difference.
    return pclose(p) == 0 && before && !before->empty() && *before == now;
}

std::vector<std::string> TmuxPane::program_stat() {
    std::vector<std::string> fields;
    std::optional<std::string> stat = read_file("/proc/" + std::to_string(program_pid()) + "/stat");
    // The name may itself hold spaces and parentheses, so the last one is sought: "7 (a) b) S 1"
    // leaves "S" as field 0 and "1" as field 1.
    size_t paren = stat ? stat->rfind(')') : std::string::npos;  // the fields follow the command's name
    if (paren == std::string::npos) return fields;
    std::istringstream in(stat->substr(paren + 1));
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

// After the name: state, parent, group, session, terminal, its foreground group.
bool TmuxPane::program_stopped() {
    std::vector<std::string> f = program_stat();
    return !f.empty() && f[0] == "T";
}

bool TmuxPane::program_in_foreground() {
    std::vector<std::string> f = program_stat();
    // Field 2 is the program's process group and field 5 the terminal's foreground group; a
    // process that is gone yields no fields and so false.
    return f.size() > 5 && f[2] == f[5];
}

void TmuxPane::continue_in_foreground() {
    std::vector<std::string> f = program_stat();
    // Field 1 is the parent, which must be the foreground-job launcher. Without it the parent is
    // the wrapper shell, which SIGUSR1 would end.
    if (f.size() > 1) kill(pid_t(std::atoi(f[1].c_str())), SIGUSR1);
}

void TmuxPane::write_to_terminal(const std::string& bytes) {
    if (tty_.empty()) tty_ = format("#{pane_tty}");
    int fd = open(tty_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + tty_);
    bool whole = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    if (!whole) throw std::runtime_error("short write to " + tty_);
}

int TmuxPane::exit_code() {
    std::optional<std::string> code = read_file(control_ / "exit.code");
    return code ? std::atoi(code->c_str()) : -1;
}

std::string TmuxPane::output_log() {
    std::string log;
    // The marker is awaited in the log itself, because cat writes it on its own time, possibly
    // after modes.after is there. On a timeout the last text read is returned as it stands.
    wait_until([&] {
        log = read_file(control_ / "output.log").value_or("");
        return log.find(end_marker) != std::string::npos;
    });
    size_t end = log.find(end_marker);
    return end == std::string::npos ? log : log.substr(0, end);
}

bool TmuxPane::modes_restored() {
    std::optional<std::string> before = read_file(control_ / "modes.before");
    std::optional<std::string> after = read_file(control_ / "modes.after");
    // Two failed stty runs would leave two equal, empty files; the check for content keeps those
    // from passing as restored.
    return before && after && !before->empty() && *before == *after;
}

std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) return std::string(1, char(cp));
    if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
    } else if (cp < 0x10000) {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | (cp >> 6 & 0x3F));
    } else {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | (cp >> 12 & 0x3F));
        s += char(0x80 | (cp >> 6 & 0x3F));
    }
    s += char(0x80 | (cp & 0x3F));
    return s;
}

void write_scenario_files(const test::Scenario& s, const fs::path& folder) {
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) {
            // Makes one level only, so a folder has to be listed before the files in it.
            fs::create_directory(folder / f.name);
            continue;
        }
        std::vector<uint8_t> bytes = f.bytes();
        write_file(folder / f.name, std::string(bytes.begin(), bytes.end()));
        // Set after the bytes are written, since the mode could otherwise refuse the write.
        if (f.read_only) fs::permissions(folder / f.name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

}  // namespace native
