// Runs a command as an interactive shell runs a job: in a process group of
// its own that has the terminal, this process in another group of the same
// session. There SIGTSTP stops the job; in the pane's own group, whose
// parent is outside the session, the kernel would drop it. As a shell does,
// it takes the terminal back when the job stops, and on SIGUSR1 gives it to
// the job again and continues it (fg). Ends with the job's exit code, or
// 128 + n when signal n ended it, as a shell reports it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

volatile sig_atomic_t foreground_wanted = 0;

void want_foreground(int) { foreground_wanted = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: foreground-job command [argument...]\n");
        return 2;
    }
    // Moving the terminal between groups from outside the foreground group
    // raises SIGTTOU.
    signal(SIGTTOU, SIG_IGN);
    struct sigaction sa = {};
    sa.sa_handler = want_foreground;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);

    pid_t job = fork();
    if (job < 0) {
        std::perror("fork");
        return 2;
    }
    if (job == 0) {
        setpgid(0, 0);
        if (tcsetpgrp(0, getpgrp()) != 0) {
            std::perror("tcsetpgrp");
            _exit(2);
        }
        signal(SIGTTOU, SIG_DFL);
        signal(SIGUSR1, SIG_DFL);
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    setpgid(job, job);  // whichever of the two comes first
    tcsetpgrp(0, job);

    for (;;) {
        if (foreground_wanted) {
            foreground_wanted = 0;
            tcsetpgrp(0, job);
            kill(-job, SIGCONT);
        }
        int status;
        pid_t r = waitpid(job, &status, WUNTRACED | WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) {
            usleep(10000);
            continue;
        }
        if (r < 0) {
            std::perror("waitpid");
            return 2;
        }
        tcsetpgrp(0, getpgrp());
        if (WIFSTOPPED(status)) continue;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
}
