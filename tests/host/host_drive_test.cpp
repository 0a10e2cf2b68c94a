#include "platform/host/host_drive.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using posix::HostDrive;
using native::Transfer;

namespace {

// What the machine does with a critical error the program does not ignore:
// the DOS call is abandoned.
struct CriticalRaised {
    uint8_t code;
    Transfer transfer;
};

class HostDriveTest : public testing::Test {
protected:

    std::unique_ptr<HostDrive> make_drive() {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return std::make_unique<HostDrive>(fd, [](uint8_t code, Transfer t) { throw CriticalRaised{code, t}; });
    }

    void write_file(const std::string& name, const std::string& bytes) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string file_bytes(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Everything in a file as the drive reads it.
    std::string read_through(HostDrive& d, const std::string& path) {
        int f = -1;
        EXPECT_EQ(d.open(path, OpenAccess::read, f), 0) << path;
        uint8_t buf[256];
        uint16_t done = 0;
        EXPECT_EQ(d.read(f, buf, sizeof buf, done), 0);
        d.close(f);
        return std::string(reinterpret_cast<char*>(buf), done);
    }

    test::TempFolder temp{"filtmend-drive"};
    const fs::path& folder = temp.path();
};

}  // namespace

TEST_F(HostDriveTest, TheExactUpperCaseNameComesFirst) {
    write_file("qbasic.exe", "lower");
    write_file("QBASIC.EXE", "upper");
    write_file("Qbasic.exe", "mixed");
    auto d = make_drive();
    EXPECT_EQ(read_through(*d, "C:\\qbasic.exe"), "upper");
}

TEST_F(HostDriveTest, NamesAreFoundInAnyCase) {
    write_file("qbasic.exe", "lower");
    write_file("dos/Edit.Com", "edit");
    auto d = make_drive();
    EXPECT_EQ(read_through(*d, "C:\\QBASIC.EXE"), "lower");
    EXPECT_EQ(read_through(*d, "C:\\DOS\\EDIT.COM"), "edit");
    EXPECT_EQ(read_through(*d, "C:\\dos\\..\\Qbasic.Exe"), "lower");
}

TEST_F(HostDriveTest, OpenFailuresGiveTheCodesOfDos) {
    write_file("QBASIC", "no extension");
    write_file("FILE.TXT", "a file");
    fs::create_directory(folder / "qbasic.exe");
    auto d = make_drive();
    struct Case {
        std::string path;
        OpenAccess access;
        uint16_t code;
    } cases[] = {
        {"C:\\MISSING.EXE", OpenAccess::read_write, 2},
        {"C:\\QBASIC.EXE\\X", OpenAccess::read_write, 2},           // the folder is there, the file is not
        {"C:\\NOFOLDER\\QBASIC.EXE", OpenAccess::read_write, 3},
        {"C:\\FILE.TXT\\QBASIC.EXE", OpenAccess::read_write, 3},    // a file where a folder should be
        {"D:\\QBASIC.EXE", OpenAccess::read_write, 3},
        {"C:\\QBASIC.EXE", OpenAccess::read_write, 5},              // a folder cannot be opened as a file
        {"C:\\QBASIC.EXE", OpenAccess::write, 5},
        {"C:\\QBASIC.EXE", OpenAccess::read, 5},
        {"C:\\QBASIC.EX", OpenAccess::read, 2},               // no extension added, none completed
    };
    for (const Case& c : cases) {
        int f = -1;
        EXPECT_EQ(d->open(c.path, c.access, f), c.code) << c.path << " access " << int(c.access);
    }
}

TEST_F(HostDriveTest, AReadOnlyFileOpensForReadingOnly) {
    write_file("QBASIC.EXE", "*.TXT");
    fs::permissions(folder / "QBASIC.EXE", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto d = make_drive();
    int f = -1;
    EXPECT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f), 5);
    EXPECT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::write, f), 5);
    ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read, f), 0);
    uint16_t done = 99;
    const uint8_t patch[5] = {'*', '.', '*', 0, 0};
    EXPECT_EQ(d->write(f, patch, 5, done), 5);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(d->close(f), 0);
    EXPECT_EQ(file_bytes("QBASIC.EXE"), "*.TXT");
}

TEST_F(HostDriveTest, RecordsAreReadAndWrittenInPlace) {
    std::string bytes;
    for (int i = 0; i < 32; ++i) bytes += char('a' + i % 26);
    write_file("QBASIC.EXE", bytes);
    auto d = make_drive();
    int f = -1;
    ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f), 0);
    uint8_t record[16];
    uint16_t done = 0;
    ASSERT_EQ(d->seek(f, 16), 0);
    ASSERT_EQ(d->read(f, record, 16, done), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), done), bytes.substr(16));
    const uint8_t patch[5] = {'*', '.', '*', 0, 0};
    ASSERT_EQ(d->seek(f, 16), 0);
    ASSERT_EQ(d->write(f, patch, 5, done), 0);
    EXPECT_EQ(done, 5);
    ASSERT_EQ(d->seek(f, 30), 0);
    ASSERT_EQ(d->read(f, record, 16, done), 0);
    EXPECT_EQ(done, 2);  // the end of the file
    EXPECT_EQ(d->close(f), 0);
    EXPECT_EQ(file_bytes("QBASIC.EXE"), bytes.substr(0, 16) + std::string("*.*\0\0", 5) + bytes.substr(21));
}

TEST_F(HostDriveTest, AWriteOfNoBytesCutsOrExtendsTheFileAtThePointer) {
    write_file("F.BIN", "0123456789");
    auto d = make_drive();
    int f = -1;
    ASSERT_EQ(d->open("C:\\F.BIN", OpenAccess::read_write, f), 0);
    uint16_t done = 0;
    ASSERT_EQ(d->seek(f, 4), 0);
    ASSERT_EQ(d->write(f, nullptr, 0, done), 0);
    EXPECT_EQ(file_bytes("F.BIN"), "0123");
    ASSERT_EQ(d->seek(f, 6), 0);
    ASSERT_EQ(d->write(f, nullptr, 0, done), 0);
    EXPECT_EQ(file_bytes("F.BIN"), std::string("0123\0\0", 6));
    d->close(f);
}

namespace {

// Runs the body in a child process, for what must not reach the test
// process (a mount namespace, resource limits), and gives what it reports.
std::string in_child(const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipe_fds[0]);
        std::string s;
        try {
            s = body();
        } catch (const CriticalRaised& c) {
            s = "critical " + std::to_string(c.code);
        }
        (void)!write(pipe_fds[1], s.data(), s.size());
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) result.append(buf, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

}  // namespace

// A file system that is full, in a mount namespace of a child process.
// A write that it cuts short puts back the bytes the file held; the bytes
// that went past the file's end stay, as DOS leaves them.
// Also when the record was read just before, as the program reads it: the
// bytes put back are those the read found.
TEST_F(HostDriveTest, AWriteCutShortOnAFullDiskLeavesTheFilesBytesAsTheyWere) {
    for (bool read_first : {false, true}) {
        SCOPED_TRACE(read_first ? "after a read of the record" : "without a read");
        std::string result = in_child([&]() -> std::string {
            fs::path disk = folder / "disk";
            fs::create_directory(disk);
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
                return "skip";
            // 4,094 bytes: a 16-byte write at 4,090 needs a second page.
            std::string bytes(4094, 'a');
            std::ofstream(disk / "QBASIC.EXE", std::ios::binary) << bytes;
            std::ofstream filler(disk / "FILLER", std::ios::binary);
            std::string page(4096, 'f');
            while (filler.write(page.data(), std::streamsize(page.size())) && filler.flush()) {
            }
            HostDrive d(::open(disk.c_str(), O_RDONLY | O_DIRECTORY), [](uint8_t code, Transfer t) {
                throw CriticalRaised{code, t};
            });
            int f = -1;
            if (d.open("C:\\QBASIC.EXE", OpenAccess::read_write, f) != 0 || d.seek(f, 4090) != 0) return "no open";
            uint8_t seen[16];
            uint16_t got = 0;
            if (read_first && (d.read(f, seen, 16, got) != 0 || got != 4 || d.seek(f, 4090) != 0)) return "no read";
            const uint8_t record[16] = {'*', '.', '*', 0, 0, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
            uint16_t done = 99;
            uint16_t code = d.write(f, record, 16, done);
            d.close(f);
            std::ifstream in(disk / "QBASIC.EXE", std::ios::binary);
            std::string after((std::istreambuf_iterator<char>(in)), {});
            std::string expected = bytes + std::string("\0x", 2);  // the page that was there took two more
            return "code " + std::to_string(code) + " done " + std::to_string(done) +
                   (after == expected ? " as before, grown by 2" : " changed: " + after.substr(4088)) +
                   (d.changed_file().empty() ? "" : " reported changed");
        });
        if (result == "skip") GTEST_SKIP() << "no file system can be mounted here";
        EXPECT_EQ(result, "code 0 done 6 as before, grown by 2");
    }
}

// A write that the file-size limit would cut inside the file writes
// nothing: a full disk, the file as it was. Past the file's end the limit
// cuts the write as a full disk would.
TEST_F(HostDriveTest, AWriteThatTheFileSizeLimitWouldCutInsideTheFileWritesNothing) {
    struct Case {
        size_t size, limit, at;
        uint16_t done;
        size_t size_after;
    } cases[] = {
        {64, 35, 32, 0, 64},  // the limit falls inside the record, inside the file
        {36, 40, 32, 0, 36},  // the record runs past the end and the limit
        {36, 48, 32, 16, 48}, // the record fits
        {32, 40, 32, 8, 40},  // wholly past the end: cut at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        std::string bytes(c.size, 'a');
        write_file("QBASIC.EXE", bytes);
        std::string result = in_child([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            auto d = make_drive();
            int f = -1;
            d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f);
            d->seek(f, uint32_t(c.at));
            const uint8_t record[16] = {'*', '.', '*'};
            uint16_t done = 99;
            uint16_t code = d->write(f, record, 16, done);
            return std::to_string(code) + "/" + std::to_string(done);
        });
        EXPECT_EQ(result, "0/" + std::to_string(c.done));
        std::string after = file_bytes("QBASIC.EXE");
        EXPECT_EQ(after.size(), c.size_after);
        if (c.done == 0) {
            EXPECT_EQ(after, bytes);
        }
    }
}

// Only regular files open: a folder, a FIFO or a device is refused as DOS
// refuses a folder, at once (a FIFO does not wait for a writer).
TEST_F(HostDriveTest, WhatIsNotARegularFileIsRefusedAtTheOpen) {
    fs::create_directory(folder / "DIR.EXE");
    ASSERT_EQ(mkfifo((folder / "FIFO.EXE").c_str(), 0644), 0);
    fs::create_symlink("/dev/full", folder / "FULL.EXE");
    fs::create_symlink("/dev/null", folder / "NULL.EXE");
    auto d = make_drive();
    for (const char* name : {"DIR.EXE", "FIFO.EXE", "FULL.EXE", "NULL.EXE"}) {
        for (OpenAccess access : {OpenAccess::read_write, OpenAccess::write, OpenAccess::read}) {
            int f = -1;
            EXPECT_EQ(d->open(std::string("C:\\") + name, access, f), 5) << name << " access " << int(access);
            EXPECT_EQ(d->create(std::string("C:\\") + name, f), 5) << name;
        }
    }
    EXPECT_EQ(fs::status(folder / "FIFO.EXE").type(), fs::file_type::fifo);
}

// A file opened for writing is locked, both ways, until it is closed; a
// lock that another holder has makes its reads and writes a lock violation.
TEST_F(HostDriveTest, LocksOfOthersAreLockViolationsAndTheDrivesOwnLastUntilTheClose) {
    write_file("QBASIC.EXE", "*.TXT");
    auto other_lock = [&](bool use_flock) {
        int fd = ::open((folder / "QBASIC.EXE").c_str(), O_RDWR | O_CLOEXEC);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        bool taken = use_flock ? flock(fd, LOCK_EX | LOCK_NB) == 0 : fcntl(fd, F_OFD_SETLK, &whole) == 0;
        if (!taken) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    for (bool use_flock : {false, true}) {
        SCOPED_TRACE(use_flock ? "flock" : "fcntl");
        if (use_flock && !FILTMEND_HAVE_FLOCK) continue;  // fcntl's locks alone
        auto d = make_drive();
        int f = -1;
        ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f), 0);
        EXPECT_EQ(other_lock(use_flock), -1) << "the drive's lock is not held";
        EXPECT_EQ(d->close(f), 0);
        int held = other_lock(use_flock);
        ASSERT_GE(held, 0) << "the drive's lock outlived the close";

        ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f), 0);
        uint8_t buf[5];
        uint16_t done = 99;
        EXPECT_EQ(d->read(f, buf, 5, done), 5);
        EXPECT_EQ(d->extended_error(5), 33);
        EXPECT_EQ(d->write(f, buf, 5, done), 5);
        EXPECT_EQ(d->extended_error(5), 33);
        EXPECT_EQ(d->extended_error(5), 5);  // reported once
        d->close(f);
        // Reading alone takes no lock and meets none.
        EXPECT_EQ(read_through(*d, "C:\\QBASIC.EXE"), "*.TXT");
        ::close(held);
    }
    EXPECT_EQ(file_bytes("QBASIC.EXE"), "*.TXT");
}

// The lock the drive takes for writing is of the kind the build chose: held
// by the descriptor where the system has such locks (F_OFD_SETLK), by the
// process otherwise, and a whole-file flock beside it where there is one.
// The kernel's own table (/proc/locks) tells which.
TEST_F(HostDriveTest, TheWriteLockIsOfTheKindTheBuildChose) {
    std::ifstream probe("/proc/locks");
    if (!probe) GTEST_SKIP() << "no /proc/locks to read the locks in";
    write_file("QBASIC.EXE", "*.TXT");
    struct stat st;
    ASSERT_EQ(stat((folder / "QBASIC.EXE").c_str(), &st), 0);
    char device[64];
    snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
             static_cast<unsigned long long>(st.st_ino));
    auto d = make_drive();
    int f = -1;
    ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f), 0);
    std::multiset<std::string> kinds;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        if (where == device) kinds.insert(kind + " " + access);
    }
    d->close(f);
    std::multiset<std::string> expected = {FILTMEND_HAVE_OFD_SETLK ? "OFDLCK WRITE" : "POSIX WRITE"};
    if (FILTMEND_HAVE_FLOCK) expected.insert("FLOCK WRITE");
    EXPECT_EQ(kinds, expected);
}

// Two spellings of one DOS name, neither of them the upper-case one: which
// one is meant the drive cannot tell.
TEST_F(HostDriveTest, TwoSpellingsWithoutTheUpperCaseOneAreAmbiguous) {
    struct Case {
        std::vector<std::string> names, ambiguous;
    } cases[] = {
        {{"QBasic.exe", "qBASIC.EXE"}, {"QBasic.exe", "qBASIC.EXE"}},
        {{"qbasic.exe", "QBasic.exe", "Qbasic.Exe"}, {"QBasic.exe", "Qbasic.Exe", "qbasic.exe"}},
        {{"QBasic.exe", "qBASIC.EXE", "QBASIC.EXE"}, {}},
        {{"qbasic.exe"}, {}},
        {{"qbasic.exe", "qbasic.ex", "QBASIC"}, {}},
    };
    for (const Case& c : cases) {
        test::TempFolder here{"filtmend-names"};
        for (const std::string& n : c.names) std::ofstream(here.path() / n) << n;
        HostDrive d(::open(here.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), [](uint8_t, Transfer) {});
        EXPECT_EQ(d.ambiguous_names("QBASIC.EXE"), c.ambiguous) << c.names[0];
    }
}

TEST_F(HostDriveTest, NoFreeDescriptorIsTooManyOpenFiles) {
    write_file("QBASIC.EXE", "x");
    auto d = make_drive();
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    int f = -1;
    uint16_t code = d->open("C:\\QBASIC.EXE", OpenAccess::read_write, f);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, 4);
}

TEST_F(HostDriveTest, ClosedHandlesAreInvalid) {
    write_file("QBASIC.EXE", "x");
    auto d = make_drive();
    int f = -1;
    ASSERT_EQ(d->open("C:\\QBASIC.EXE", OpenAccess::read, f), 0);
    EXPECT_EQ(d->close(f), 0);
    uint8_t b;
    uint16_t done;
    EXPECT_EQ(d->close(f), 6);
    EXPECT_EQ(d->read(f, &b, 1, done), 6);
    EXPECT_EQ(d->seek(f, 0), 6);
}

TEST_F(HostDriveTest, CreateKeepsAnExistingNameAndMakesNewOnesUpperCase) {
    write_file("old.txt", "old contents");
    auto d = make_drive();
    int f = -1;
    ASSERT_EQ(d->create("C:\\OLD.TXT", f), 0);
    d->close(f);
    ASSERT_EQ(d->create("C:\\new.txt", f), 0);
    d->close(f);
    EXPECT_EQ(file_bytes("old.txt"), "");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"NEW.TXT", "old.txt"}));
    std::string path;
    EXPECT_EQ(d->current_directory(path), 0);
    EXPECT_EQ(path, "");
}

// A read-only file system, mounted in a mount namespace of a child process
// of its own so that nothing outside sees it.
TEST_F(HostDriveTest, AReadOnlyFileSystemIsAWriteProtectedDisk) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        auto report = [&](const std::string& s) {
            (void)!write(pipe_fds[1], s.data(), s.size());
            _exit(0);
        };
        fs::path mount_point = folder / "disk";
        fs::create_directory(mount_point);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mount_point.c_str(), "tmpfs", 0, nullptr) != 0)
            report("skip");
        std::ofstream(mount_point / "QBASIC.EXE", std::ios::binary) << "*.TXT";
        if (mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) report("skip");
        int fd = ::open(mount_point.c_str(), O_RDONLY | O_DIRECTORY);
        HostDrive d(fd, [](uint8_t code, Transfer t) { throw CriticalRaised{code, t}; });
        int f = -1;
        std::string result = "open " + std::to_string(d.open("C:\\QBASIC.EXE", OpenAccess::read_write, f));
        uint8_t buf[5];
        uint16_t done = 0;
        uint16_t code = d.read(f, buf, 5, done);
        result += " read " + std::to_string(code) + "/" + std::to_string(done);
        try {
            d.write(f, buf, 5, done);
            result += " written";
        } catch (const CriticalRaised& c) {
            result += " critical " + std::to_string(c.code) + (c.transfer == Transfer::writing ? " writing" : "");
        }
        report(result);
    }
    close(pipe_fds[1]);
    std::string result;
    char buf[128];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) result.append(buf, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (result == "skip") GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(result, "open 0 read 0/5 critical 0 writing");
}
