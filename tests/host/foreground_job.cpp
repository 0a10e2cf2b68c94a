// Runs a command as an interactive shell runs a job: in a process group of
// its own that has the terminal, its parent in another group of the same
// session. There SIGTSTP stops the job; in the pane's own group, whose
// parent is outside the session, the kernel would drop it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: foreground-job command [argument...]\n");
        return 2;
    }
    if (setpgid(0, 0) != 0) {
        std::perror("setpgid");
        return 2;
    }
    // Taking the terminal from a background group raises SIGTTOU.
    signal(SIGTTOU, SIG_IGN);
    if (tcsetpgrp(0, getpgrp()) != 0) {
        std::perror("tcsetpgrp");
        return 2;
    }
    signal(SIGTTOU, SIG_DFL);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
