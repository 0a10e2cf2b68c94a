// The steps that a Ctrl-C, a Ctrl-Break or a closing console must not cut
// short: a write to the file, a draw of the screen. The console's control
// handler runs on a thread of its own; it takes the guard before it ends
// the program.
#pragma once

namespace windows {

void enter_run_guard();
void leave_run_guard();

struct RunGuard {
    RunGuard() { enter_run_guard(); }
    ~RunGuard() { leave_run_guard(); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

}  // namespace windows
