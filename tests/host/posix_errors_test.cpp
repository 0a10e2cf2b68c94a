// The POSIX error map on real failing calls: each row stages a call that
// fails for the reason in question, in a child process of its own (the
// limits it lowers stay there), and checks what DOS is made to answer.
#include "platform/host/posix_errors.h"

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/support/temp_folder.h"

using native::DosAnswer;
using native::DosFailure;
using native::Transfer;

namespace {

// A call returns this when the machine cannot stage its failure.
constexpr int cannot_stage = -2;
constexpr int not_staged = 254;

// Runs call in a child process in folder; gives the errno it failed with,
// 0 when it did not fail, not_staged when it could not be staged.
int failing_errno(const std::filesystem::path& folder, int (*call)()) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(255);
        errno = 0;
        int result = call();
        _exit(result == cannot_stage ? not_staged : result < 0 ? errno : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int lower_limit(int resource, rlim_t to) {
    rlimit r;
    getrlimit(resource, &r);
    r.rlim_cur = to;
    return setrlimit(resource, &r);
}

}  // namespace

TEST(PosixErrors, RealFailingCallsGetWhatDosWouldAnswer) {
    test::TempFolder temp;
    // What each call finds: a file, a folder, a symbolic link to itself, a
    // pipe that nobody reads.
    int fd = open((temp.path() / "file").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(mkdir((temp.path() / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop", (temp.path() / "loop").c_str()), 0);
    ASSERT_EQ(mkfifo((temp.path() / "pipe").c_str(), 0644), 0);

    struct Case {
        const char* what;
        int posix;
        int (*call)();
        Transfer transfer;
        DosFailure dos;
    } cases[] = {
        {"a missing file", ENOENT, [] { return open("missing", O_RDONLY); }, Transfer::reading,
         {DosAnswer::error, dos_file_not_found}},
        {"a file where a folder should be", ENOTDIR, [] { return open("file/x", O_RDONLY); }, Transfer::reading,
         {DosAnswer::error, dos_path_not_found}},
        {"a name too long", ENAMETOOLONG, [] { return open(std::string(300, 'a').c_str(), O_RDONLY); },
         Transfer::reading, {DosAnswer::error, dos_path_not_found}},
        {"a loop of links", ELOOP, [] { return open("loop", O_RDONLY); }, Transfer::reading,
         {DosAnswer::error, dos_path_not_found}},
        {"a folder opened for writing", EISDIR, [] { return open("folder", O_WRONLY); }, Transfer::writing,
         {DosAnswer::error, dos_access_denied}},
        {"a file that cannot be run", EACCES, [] { return access("file", X_OK); }, Transfer::reading,
         {DosAnswer::error, dos_access_denied}},
        {"a folder linked", EPERM, [] { return link("folder", "folder2"); }, Transfer::writing,
         {DosAnswer::error, dos_access_denied}},
        {"no handle left", EMFILE,
         [] {
             if (lower_limit(RLIMIT_NOFILE, 3) != 0) return 0;
             return open("file", O_RDONLY);
         },
         Transfer::reading, {DosAnswer::error, dos_no_handle_free}},
        {"a handle that is not open", EBADF,
         [] {
             char byte;
             return int(read(-1, &byte, 1));
         },
         Transfer::reading, {DosAnswer::error, dos_invalid_handle}},
        {"a full disk", ENOSPC,
         [] {
             int full = open("/dev/full", O_WRONLY);
             return full < 0 ? 0 : int(write(full, "x", 1));
         },
         Transfer::writing, {DosAnswer::short_write, 0}},
        {"a file past its size limit", EFBIG,
         [] {
             signal(SIGXFSZ, SIG_IGN);
             int f = open("big", O_CREAT | O_WRONLY | O_TRUNC, 0644);
             if (f < 0 || lower_limit(RLIMIT_FSIZE, 4) != 0) return 0;
             return int(write(f, "12345", 5) == 4 ? write(f, "5", 1) : 0);
         },
         Transfer::writing, {DosAnswer::short_write, 0}},
        {"a write-protected disk", EROFS,
         [] {
             // A file system of the child's own, made read-only; only where
             // the machine allows a mount namespace.
             if (mkdir("disk", 0755) != 0 || unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", "disk", "tmpfs", 0, nullptr) != 0)
                 return cannot_stage;
             int f = open("disk/file", O_CREAT | O_WRONLY, 0644);
             if (f < 0 || close(f) != 0 || mount(nullptr, "disk", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                 return cannot_stage;
             return open("disk/file", O_WRONLY);
         },
         Transfer::writing, {DosAnswer::critical, critical_write_protect}},
        {"a device with nothing behind it", ENXIO, [] { return open("pipe", O_WRONLY | O_NONBLOCK); },
         Transfer::reading, {DosAnswer::critical, critical_not_ready}},
    };
    for (const Case& c : cases) {
        int e = failing_errno(temp.path(), c.call);
        if (e == not_staged) {
            std::cout << "not staged on this machine: " << c.what << "\n";
            continue;
        }
        ASSERT_EQ(e, c.posix) << c.what << ": the call failed with " << (e > 0 ? std::strerror(e) : "nothing");
        EXPECT_EQ(posix::dos_failure(e, c.transfer), c.dos) << c.what;
    }
}

// Apart from the others: under qemu-user no kernel runs the program, so
// nothing holds its file busy.
TEST(PosixErrors, TheRunningProgramIsNotWritable) {
    test::TempFolder temp;
    int e = failing_errno(temp.path(), [] { return open("/proc/self/exe", O_WRONLY); });
    ASSERT_EQ(e, ETXTBSY) << "the call failed with " << (e > 0 ? std::strerror(e) : "nothing");
    EXPECT_EQ(posix::dos_failure(e, Transfer::writing), (DosFailure{DosAnswer::error, dos_access_denied}));
}
