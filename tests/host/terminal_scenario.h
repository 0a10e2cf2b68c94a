// The scenario suite played on a native program in a tmux pane, for the
// POSIX terminal and for Wine's console alike: the scenario's files in a
// folder, its keys typed at the pane, its screen, files, output and exit
// code checked, and the terminal given back. Each machine gives only what
// differs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/host/native.h"
#include "tests/support/scenario.h"

namespace native {

struct TerminalMachine {
    // The terminal's keys for the PC's named key words: tmux's key names,
    // else the bytes a terminal sends; printable keys are sent as their
    // characters, a key of unicode as its character in UTF-8.
    std::map<uint16_t, std::string> tmux_keys;
    std::map<uint16_t, std::string> sequences;
    // Esc is the lone byte. Sent with the key after it in one write, when
    // that is a character or Enter, as a fast typist or a paste sends them;
    // or alone, the console having taken every key before and after it.
    bool esc_alone = false;
    // A Ctrl-C overtakes the keys typed before it: they must be on the
    // screen first.
    bool ctrl_c_overtakes = false;
    // The shell line that starts the program (shell syntax), and what the
    // machine stages of a scenario beyond its files, keys and redirections
    // (a read-only disk).
    std::string launcher;
    std::function<void(const test::Scenario&, TmuxPane::Launch&)> stage;
    // The exit code of a launch that could not stage the scenario here, and
    // why (-1: none).
    int unstaged_exit = -1;
    std::string unstaged_why;
    // The program is ready for the keys.
    std::function<bool(TmuxPane&, const fs::path& control)> ready;
    // After the run: the terminal given back as it was.
    std::function<void(TmuxPane&, const fs::path& control)> check_given_back;
    // The redirected output as the machine writes the scenario's.
    std::function<std::string(const std::string& dos_output)> output_written;
};

// Types the keys at the pane. A Ctrl-Break is the SIGINT of a terminal; as
// on the PC it empties the keyboard buffer, so the keys before it are first
// seen through on the screen.
void type(TmuxPane& pane, const TerminalMachine& machine, const std::vector<uint16_t>& keys,
          const std::map<size_t, uint32_t>& unicode = {});

// Plays the scenario and checks its outcome.
void play_in_terminal(const test::Scenario& s, const TerminalMachine& machine);

}  // namespace native
