// Runs the native program for the tests: in a tmux pane of its own (a
// real pseudo-terminal), or with redirected standard handles and no
// terminal at all.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/target_file.h"
#include "tests/support/temp_folder.h"

namespace native {

namespace fs = std::filesystem;

// A fresh folder, removed again with everything in it.
using TempFolder = test::TempFolder;

void write_file(const fs::path& path, const std::string& bytes);
std::optional<std::string> read_file(const fs::path& path);
// The target file of the tests (tests/support/target_file.h), with
// at_pattern where the patch looks.
std::string target_bytes(const std::string& at_pattern = test::pattern);

struct Finished {
    int exit_code = -1;  // -1: killed by a signal
    std::string output;  // standard output, when collected
    std::string errors;  // standard error
};

// The standard handles of a detached run.
struct Handles {
    int stdin_fd = -1;                    // -1: /dev/null
    int stdout_fd = -1;                   // -1: collected, unless stdout_path names a file
    std::optional<fs::path> stdout_path;
    std::vector<int> closed;              // of 0, 1, 2: closed before the program starts
    bool unprivileged = false;            // no capabilities, so that root meets the mode bits
};

// Runs argv with no controlling terminal; standard error is collected.
Finished run_detached(const std::vector<std::string>& argv, const fs::path& folder, const Handles& handles);
Finished run_detached(const std::vector<std::string>& argv, const fs::path& folder, int stdin_fd,
                      const std::optional<fs::path>& stdout_path = std::nullopt);

// A tmux server of its own with one pane of the given size in which the
// program runs through a wrapper script; the wrapper leaves the exit code
// and the terminal modes before and after in the control folder, and the
// pane stays for capture afterwards.
class TmuxPane {
public:
    // Runs in the pane: cd folder; stty -g; [launcher] sh -c '[prefix];
    // exec filtmend [redirections]' (or the command in its place); its exit
    // code; stty -g. Everything the pane shows from the start is recorded
    // (output_log).
    struct Launch {
        fs::path folder;
        std::string redirections;  // e.g. "< stdin.bin", shell syntax
        std::string prefix;        // shell lines run first in the program's process
        std::string launcher;      // e.g. "unshare -m"
        std::string command;       // run in place of the program (shell syntax); "" for the program
        int columns = 80, rows = 25;
    };
    TmuxPane(const fs::path& control, const Launch& launch);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    void send_text(const std::string& text);  // as typed, byte for byte
    void send_key(const std::string& tmux_key_name);
    void signal_program(int sig);

    std::vector<std::string> rows();  // trailing blanks removed
    int cursor_row();                 // from 1
    int cursor_col();
    bool cursor_visible();
    bool bell_rung();  // the terminal's bell, since the pane started
    std::string screen_text();  // for failure messages

    // Polls the screen until the condition holds (false after a minute).
    bool wait_until(const std::function<bool()>& condition);
    // Waits for the program and the wrapper to finish.
    bool wait_for_end();
    bool ended() const { return ended_; }

    // The program has the terminal in raw mode and has read every key sent.
    bool keys_taken();
    // Bytes typed that no one has read yet; -1 when that cannot be told.
    int waiting_input();

    // The terminal's modes now are those it had before the program started.
    bool modes_as_before();
    // The program is stopped (job control).
    bool program_stopped();
    // The program's process group has the terminal.
    bool program_in_foreground();
    // What a shell's fg does to the stopped job, through the launcher
    // foreground-job: the terminal given to it, then SIGCONT.
    void continue_in_foreground();
    // Bytes on the terminal as if another program wrote them.
    void write_to_terminal(const std::string& bytes);

    int exit_code();  // the shell's $?: 128 + n after signal n
    // The bytes written to the terminal, once the run has ended.
    std::string output_log();
    bool modes_restored();  // stty -g before and after are the same
    pid_t program_pid();

private:
    std::string tmux(const std::vector<std::string>& args);
    std::vector<std::string> program_stat();  // the fields of /proc/PID/stat after the name
    std::string format(const std::string& f);

    fs::path control_;
    std::string socket_;
    std::string tty_;
    bool ended_ = false;
};

// A Unicode code point in UTF-8, as a terminal sends a typed character.
std::string utf8(uint32_t code_point);

// A scenario's files and folders in the folder the program runs in; a
// read-only file has no write bit.
void write_scenario_files(const test::Scenario& s, const fs::path& folder);

}  // namespace native
