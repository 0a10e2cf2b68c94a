#include "platform/host/host_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"

namespace host {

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

}  // namespace

HostDrive::HostDrive(int root_folder, CriticalRaiser raise)
    : root_(root_folder), raise_(std::move(raise)), root_user_(geteuid() == 0) {}

HostDrive::~HostDrive() {
    for (const OpenFile& f : files_)
        if (f.fd >= 0) ::close(f.fd);
    if (root_ >= 0) ::close(root_);
}

uint16_t HostDrive::fail(int e, Transfer transfer, bool& ignored) {
    ignored = false;
    DosFailure f = dos_failure(e, transfer);
    switch (f.answer) {
    case DosAnswer::error:
        return f.code;
    case DosAnswer::short_write:
        return transfer == Transfer::writing ? 0 : dos_access_denied;
    case DosAnswer::critical:
        raise_(f.code, transfer);
        ignored = true;
        return 0;
    }
    return dos_access_denied;
}

uint16_t HostDrive::fail(int e, Transfer transfer) {
    bool ignored;
    uint16_t code = fail(e, transfer, ignored);
    return ignored ? dos_access_denied : code;
}

std::optional<std::string> HostDrive::find(int folder, const std::string& dos_name) {
    // The exact names need no listing, which a folder that can be searched
    // but not read refuses.
    struct stat st;
    for (const std::string& name : exact_names(dos_name))
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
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
    DosPath p;
    if (uint16_t code = split_dos_path(path, p)) return code;
    int e = 0;
    int folder = open_folder(p, e);
    if (folder < 0) return fail(e, Transfer::reading);

    OpenFile f;
    f.access = access;
    // The exact names first: found that way, no listing is read.
    std::string name;
    for (const std::string& exact : exact_names(p.name)) {
        name = exact;
        f.fd = openat(folder, name.c_str(), access_flags(access) | open_flags);
        if (f.fd >= 0 || errno != ENOENT) break;
    }
    if (f.fd < 0 && errno == ENOENT) {
        std::optional<std::string> found = match_host_name(p.name, folder_names(folder));
        if (found) {
            name = *found;
            f.fd = openat(folder, name.c_str(), access_flags(access) | open_flags);
        } else {
            errno = ENOENT;
        }
    }
    if (f.fd < 0 && errno == EROFS) {
        // A write-protected disk opens; its first write fails.
        f.write_protected = true;
        f.fd = openat(folder, name.c_str(), O_RDONLY | open_flags);
    }
    e = errno;
    if (folder != root_) ::close(folder);
    if (f.fd < 0) return fail(e, Transfer::reading);

    bool refused = false;
    if (access == OpenAccess::read) {
        // Reading opens a folder too; DOS refuses it.
        struct stat st;
        refused = fstat(f.fd, &st) == 0 && S_ISDIR(st.st_mode);
    } else if (!f.write_protected) {
        refused = read_only_for_root(f.fd);
    }
    if (refused) {
        ::close(f.fd);
        return dos_access_denied;
    }
    file = add_file(f);
    return 0;
}

uint16_t HostDrive::create(const std::string& path, int& file) {
    DosPath p;
    if (uint16_t code = split_dos_path(path, p)) return code;
    int e = 0;
    int folder = open_folder(p, e);
    if (folder < 0) return fail(e, Transfer::writing);

    std::string name = find(folder, p.name).value_or(dos_upper(p.name));
    OpenFile f;
    f.access = OpenAccess::read_write;
    int existing = openat(folder, name.c_str(), O_RDONLY | open_flags);
    bool refused = existing >= 0 && read_only_for_root(existing);
    if (existing >= 0) ::close(existing);
    if (!refused) f.fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | open_flags, 0666);
    e = errno;
    if (folder != root_) ::close(folder);
    if (refused) return dos_access_denied;
    if (f.fd < 0) return fail(e, Transfer::writing);
    file = add_file(f);
    return 0;
}

uint16_t HostDrive::close(int file) {
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    int fd = f->fd;
    f->fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return fail(errno, Transfer::writing);
    return 0;
}

uint16_t HostDrive::read(int file, uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (f->access == OpenAccess::write) return dos_access_denied;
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
    }
    return 0;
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
    if (count == 0) {
        // DOS: a write of no bytes cuts or extends the file at the pointer.
        off_t at = lseek(f->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(f->fd, at) != 0) return fail(errno, Transfer::writing);
        return 0;
    }
    while (done < count) {
        ssize_t n = ::write(f->fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            uint16_t code = fail(errno, Transfer::writing, ignored);
            if (ignored) done = count;
            return code;
        }
        done = uint16_t(done + n);
    }
    return 0;
}

uint16_t HostDrive::seek(int file, uint32_t position) {
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (lseek(f->fd, off_t(position), SEEK_SET) < 0) return fail(errno, Transfer::reading);
    return 0;
}

}  // namespace host
