#include "platform/host/host_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_errors.h"

namespace posix {

using namespace native;  // the parts every native program shares

namespace {

constexpr int open_flags = O_CLOEXEC | O_NOCTTY;

std::vector<std::string> folder_names(int folder) {
    std::vector<std::string> names;
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    return names;
}

// The spellings tried before the folder is listed: upper case as DOS
// stores the name, then lower case.
std::vector<std::string> exact_names(const std::string& dos_name) {
    std::vector<std::string> names = {dos_upper(dos_name)};
    std::string lower = names[0];
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lower != names[0]) names.push_back(lower);
    return names;
}

// The spelling of an exact name that the folder lists. A disk that ignores
// case (exFAT, FAT, NTFS through FUSE) finds the upper-case name of a file
// listed in another spelling; opening that other name can give a second,
// stale view of the file. Only when the lower-case name is found too is the
// folder listed: a disk that tells case apart rarely has both.
std::string listed_spelling(int folder, const std::string& dos_name, const std::string& found) {
    std::vector<std::string> exact = exact_names(dos_name);
    struct stat st;
    if (found != exact[0] || exact.size() < 2 || fstatat(folder, exact[1].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return found;
    std::vector<std::string> names = folder_names(folder);
    if (std::find(names.begin(), names.end(), found) != names.end()) return found;
    return match_host_name(dos_name, names).value_or(found);
}

int access_flags(OpenAccess access) {
    switch (access) {
    case OpenAccess::read:
        return O_RDONLY;
    case OpenAccess::write:
        return O_WRONLY;
    default:
        return O_RDWR;
    }
}

// Only a regular file opens: a folder, a FIFO or a device is refused as DOS
// refuses a folder. Asked before the open, where a FIFO would wait for its
// other end. errno: why the name cannot be looked at.
bool looked_at(int folder, const std::string& name, bool& regular) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, 0) != 0) return false;
    regular = S_ISREG(st.st_mode);
    return true;
}

// Takes both kinds of lock on the whole file, exclusive, for as long as the
// descriptor is open: false when another process holds one.
bool lock_for_writing(int fd) {
#if FILTMEND_HAVE_FLOCK
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
#endif
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
#if FILTMEND_HAVE_OFD_SETLK
    int taken = fcntl(fd, F_OFD_SETLK, &whole);  // held by the descriptor, not the process
#else
    // Held by the process: the close of any descriptor of the file ends it,
    // and the drive opens the file once.
    int taken = fcntl(fd, F_SETLK, &whole);
#endif
    if (taken != 0 && (errno == EAGAIN || errno == EACCES)) {
#if FILTMEND_HAVE_FLOCK
        flock(fd, LOCK_UN);
#endif
        return false;
    }
    return true;  // a file system without locks is written unlocked
}

// The written bytes to the disk; without fdatasync, with the file's times.
int sync_data(int fd) {
#if FILTMEND_HAVE_FDATASYNC
    return fdatasync(fd);
#else
    return fsync(fd);
#endif
}

bool pwrite_fully(int fd, const char* bytes, size_t count, off_t at) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, bytes + done, count - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The file-size limit would cut a write that ends there.
bool beyond_size_limit(off_t end) {
    rlimit limit;
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           uint64_t(end) > uint64_t(limit.rlim_cur);
}

}  // namespace

HostDrive::HostDrive(int root_folder, CriticalRaiser raise)
    : root_(root_folder), raise_(std::move(raise)), root_user_(geteuid() == 0) {}

HostDrive::~HostDrive() {
    for (const OpenFile& f : files_)
        if (f.fd >= 0) ::close(f.fd);
    if (root_ >= 0) ::close(root_);
}

uint16_t HostDrive::fail(int e, Transfer transfer, bool& ignored) {
    return dos_code_for(dos_failure(e, transfer), transfer, raise_, ignored);
}

uint16_t HostDrive::fail(int e, Transfer transfer) {
    bool ignored;
    uint16_t code = fail(e, transfer, ignored);
    return ignored ? dos_access_denied : code;
}

uint16_t HostDrive::fail_to_store(int e) {
    // A full disk there is no short count to tell: the bytes are lost, as
    // with a buffer DOS cannot write out.
    if (dos_failure(e, Transfer::writing).answer == DosAnswer::short_write) e = EIO;
    return fail(e, Transfer::writing);
}

std::optional<std::string> HostDrive::find(int folder, const std::string& dos_name) {
    // The exact names need no listing, which a folder that can be searched
    // but not read refuses.
    struct stat st;
    for (const std::string& name : exact_names(dos_name))
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return listed_spelling(folder, dos_name, name);
    return match_host_name(dos_name, folder_names(folder));
}

int HostDrive::open_folder(const DosPath& path, int& e) {
    int folder = root_;
    for (const std::string& step : path.folders) {
        std::optional<std::string> name = find(folder, step);
        int next = name ? openat(folder, name->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        int why = errno;
        if (folder != root_) ::close(folder);
        if (next < 0) {
            // A missing step, or one that is not a folder, is a missing path.
            e = (!name || why == ENOENT) ? ENOTDIR : why;
            return -1;
        }
        folder = next;
    }
    return folder;
}

bool HostDrive::read_only_for_root(int fd) {
    // Root writes through any mode; DOS would still see the read-only bit.
    struct stat st;
    return root_user_ && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

int HostDrive::add_file(OpenFile f) {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].fd < 0) {
            files_[i] = f;
            return int(i);
        }
    files_.push_back(f);
    return int(files_.size() - 1);
}

HostDrive::OpenFile* HostDrive::file_at(int file) {
    if (file < 0 || size_t(file) >= files_.size() || files_[size_t(file)].fd < 0) return nullptr;
    return &files_[size_t(file)];
}

uint16_t HostDrive::current_directory(std::string& path) {
    path.clear();
    return 0;
}

uint16_t HostDrive::open(const std::string& path, OpenAccess access, int& file) {
    if (before_open) before_open();
    DosPath p;
    if (uint16_t code = split_dos_path(path, p)) return code;
    int e = 0;
    int folder = open_folder(p, e);
    if (folder < 0) return fail(e, Transfer::reading);

    OpenFile f;
    f.access = access;
    // The exact names first: found that way, no listing is read.
    std::optional<std::string> name;
    bool regular = true;
    for (const std::string& exact : exact_names(p.name))
        if (looked_at(folder, exact, regular)) {
            name = listed_spelling(folder, p.name, exact);
            break;
        } else if (errno != ENOENT) {
            name = exact;
            break;
        }
    if (!name) {
        name = match_host_name(p.name, folder_names(folder));
        if (name) looked_at(folder, *name, regular);
    }
    errno = ENOENT;
    if (name && regular) {
        // Not blocking, should a FIFO have taken the name since.
        f.fd = openat(folder, name->c_str(), access_flags(access) | open_flags | O_NONBLOCK);
        if (f.fd < 0 && errno == EROFS) {
            // A write-protected disk opens; its first write fails.
            f.write_protected = true;
            f.fd = openat(folder, name->c_str(), O_RDONLY | open_flags | O_NONBLOCK);
        }
    }
    e = errno;
    if (folder != root_) ::close(folder);
    if (!regular) return dos_access_denied;
    if (f.fd < 0) return fail(e, Transfer::reading);

    // Of the status flags only O_NONBLOCK was set.
    bool refused = access != OpenAccess::read && !f.write_protected && read_only_for_root(f.fd);
    if (refused || fcntl(f.fd, F_SETFL, 0) != 0) {
        ::close(f.fd);
        return dos_access_denied;
    }
    // Held from the first read to the close, so that no other writer that
    // locks comes between the read of a record and its write.
    if (access != OpenAccess::read && !f.write_protected) f.locked_out = !lock_for_writing(f.fd);
    f.name = *name;
    file = add_file(f);
    return 0;
}

uint16_t HostDrive::create(const std::string& path, int& file) {
    if (before_open) before_open();
    DosPath p;
    if (uint16_t code = split_dos_path(path, p)) return code;
    int e = 0;
    int folder = open_folder(p, e);
    if (folder < 0) return fail(e, Transfer::writing);

    std::string name = find(folder, p.name).value_or(dos_upper(p.name));
    OpenFile f;
    f.access = OpenAccess::read_write;
    bool regular = true;
    looked_at(folder, name, regular);
    bool refused = !regular;
    int existing = refused ? -1 : openat(folder, name.c_str(), O_RDONLY | open_flags);
    refused = refused || (existing >= 0 && read_only_for_root(existing));
    if (existing >= 0) ::close(existing);
    if (!refused) f.fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | open_flags, 0666);
    e = errno;
    if (folder != root_) ::close(folder);
    if (refused) return dos_access_denied;
    if (f.fd < 0) return fail(e, Transfer::writing);
    f.name = name;
    file = add_file(f);
    return 0;
}

uint16_t HostDrive::close(int file) {
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    int fd = f->fd;
    f->fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return fail_to_store(errno);
    return 0;
}

uint16_t HostDrive::flush(int file) {
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (!f->written) return 0;
    f->written = false;
    if (sync_data(f->fd) != 0) return fail_to_store(errno);
    return 0;
}

uint16_t HostDrive::read(int file, uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (f->access == OpenAccess::write) return dos_access_denied;
    if (f->locked_out) {
        extended_ = extended_lock_violation;
        return dos_access_denied;
    }
    off_t at = f->position;
    f->read_at = -1;
    while (done < count) {
        ssize_t n = ::read(f->fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bool ignored;
            uint16_t code = fail(errno, Transfer::reading, ignored);
            if (ignored) done = count;
            return code;
        }
        if (n == 0) break;
        done = uint16_t(done + n);
        f->position += n;
    }
    if (f->access != OpenAccess::read && !f->locked_out) {
        f->read_at = at;
        f->read_bytes.assign(reinterpret_cast<const char*>(data), done);
        f->read_ended = done < count;
    }
    return 0;
}

bool HostDrive::saved_bytes(const OpenFile& f, off_t at, uint16_t count, std::string& old) {
    old.assign(count, '\0');
    size_t got = 0;
    while (got < count) {
        ssize_t n = pread(f.fd, old.data() + got, count - got, at + off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (n == 0) {  // the end of the file
            old.resize(got);
            return true;
        }
        got += size_t(n);
    }
    if (got == count) return true;
    // Not readable (a file open for writing only): the size tells how many
    // of the file's bytes the write covers.
    struct stat st;
    if (fstat(f.fd, &st) == 0) old.resize(st.st_size > at ? size_t(std::min<off_t>(count, st.st_size - at)) : 0);
    return false;
}

bool HostDrive::put_back(const OpenFile& f, off_t at, const std::string& old, uint16_t done) {
    size_t overwritten = std::min<size_t>(done, old.size());
    return pwrite_fully(f.fd, old.data(), overwritten, at);
}

uint16_t HostDrive::write(int file, const uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    bool ignored;
    if (f->write_protected) {
        uint16_t code = fail(EROFS, Transfer::writing, ignored);
        if (ignored) done = count;
        return code;
    }
    if (f->access == OpenAccess::read) return dos_access_denied;
    if (f->locked_out) {
        extended_ = extended_lock_violation;
        return dos_access_denied;
    }
    off_t at = f->position;
    f->written = true;
    if (count == 0) {
        f->read_at = -1;
        // DOS: a write of no bytes cuts or extends the file at the pointer.
        if (ftruncate(f->fd, at) != 0) return fail(errno, Transfer::writing);
        return 0;
    }
    // The bytes of the file that the write covers, kept to be put back
    // should the write be cut short. None is written of a write that the
    // file-size limit would cut inside the file: a full disk, the file as
    // it was.
    std::string old;
    bool saved = true;
    if (f->read_at == at && (f->read_bytes.size() >= count || f->read_ended))
        old = f->read_bytes.substr(0, count);  // just read under the lock
    else
        saved = saved_bytes(*f, at, count, old);
    f->read_at = -1;
    if (!old.empty() && beyond_size_limit(at + count)) return 0;
    int e = 0;
    while (done < count) {
        ssize_t n = ::write(f->fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            e = errno;
            break;
        }
        done = uint16_t(done + n);
    }
    f->position += done;
    if (done == count) {
        if (!old.empty()) changed_ = f->name;
        return 0;
    }
    // Cut short: the file's own bytes go back; those written past its end
    // stay, as DOS leaves them.
    if (done > 0 && !old.empty() && !(saved && put_back(*f, at, old, done))) changed_ = f->name;
    if (e == 0) return 0;
    uint16_t code = fail(e, Transfer::writing, ignored);
    if (ignored) done = count;
    return code;
}

uint16_t HostDrive::seek(int file, uint32_t position) {
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (lseek(f->fd, off_t(position), SEEK_SET) < 0) return fail(errno, Transfer::reading);
    f->position = off_t(position);
    return 0;
}

uint16_t HostDrive::extended_error(uint16_t code) {
    uint16_t extended = extended_ ? extended_ : code;
    extended_ = 0;
    return extended;
}

std::vector<std::string> HostDrive::ambiguous_names(const std::string& dos_name) {
    std::string upper = dos_upper(dos_name);
    struct stat st;
    if (fstatat(root_, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {};  // no listing needed
    std::vector<std::string> names;
    for (const std::string& name : folder_names(root_)) {
        if (name == upper) return {};
        if (dos_upper(name) == upper) names.push_back(name);
    }
    if (names.size() < 2) return {};
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace posix
