// Drive C of the host machine: a host folder as its root, which is also the
// current directory. DOS names are found case-insensitively; POSIX errors
// become what DOS would answer. Only regular files open; a file opened for
// writing is locked against other processes until it is closed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/posix_errors.h"
#include "platform/native/dos_names.h"
#include "platform/virtual/drive.h"

// A file past 2 GiB opens only with 64-bit offsets: on a 32-bit system the
// build asks for them (_FILE_OFFSET_BITS=64), and a system without them
// cannot build the drive.
static_assert(sizeof(off_t) >= 8, "the host drive needs 64-bit file offsets");

namespace posix {

using namespace native;  // the parts every native program shares

class HostDrive : public virt::Drive {
public:
    // Raises a DOS critical error with its code. It returns only when the
    // program's handler answered "ignore".

    // root_folder: an open descriptor of the folder; the drive owns it.
    HostDrive(int root_folder, CriticalRaiser raise);
    ~HostDrive() override;
    HostDrive(const HostDrive&) = delete;
    HostDrive& operator=(const HostDrive&) = delete;

    uint16_t current_directory(std::string& path) override;
    uint16_t open(const std::string& path, OpenAccess access, int& file) override;
    uint16_t create(const std::string& path, int& file) override;
    uint16_t close(int file) override;
    uint16_t read(int file, uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t write(int file, const uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t seek(int file, uint32_t position) override;
    // A commit: the file's written bytes to the disk (fdatasync); a failure
    // is what the close's would be.
    uint16_t flush(int file) override;
    uint16_t extended_error(uint16_t code) override;

    // Called before a file is opened or created.
    std::function<void()> before_open;
    // The host name of a file whose bytes a write has changed, or "".
    const std::string& changed_file() const { return changed_; }
    // The names in the root folder that a DOS name could stand for, when
    // none of them is spelled as DOS stores it and there are two or more.
    std::vector<std::string> ambiguous_names(const std::string& dos_name);

private:
    struct OpenFile {
        int fd = -1;
        OpenAccess access = OpenAccess::read;
        bool write_protected = false;  // on a read-only file system
        bool locked_out = false;       // another process holds a lock on it
        off_t position = 0;            // the file pointer, as the descriptor has it
        bool written = false;          // a write since the last commit
        // The bytes of the last read, from where it started (-1: none since
        // the last write); ended: it met the end of the file. Read under
        // the lock, they are what a write there covers.
        off_t read_at = -1;
        std::string read_bytes;
        bool read_ended = false;
        std::string name;              // the host name
    };

    // The DOS answer to a failed call; a critical error is raised from here.
    // ignored: the program's handler answered "ignore".
    uint16_t fail(int posix_error, Transfer transfer, bool& ignored);
    uint16_t fail(int posix_error, Transfer transfer);
    // A close or a commit that could not put the written bytes on the disk.
    uint16_t fail_to_store(int posix_error);
    // The folder of a path, as a descriptor to close unless it is the root.
    int open_folder(const DosPath& path, int& posix_error);
    std::optional<std::string> find(int folder, const std::string& dos_name);
    bool read_only_for_root(int fd);
    OpenFile* file_at(int file);
    int add_file(OpenFile f);
    // The bytes of the file from at that a write of count bytes covers.
    // False when they are there but could not be read.
    bool saved_bytes(const OpenFile& f, off_t at, uint16_t count, std::string& old);
    // Puts back the bytes a write cut short had overwritten.
    bool put_back(const OpenFile& f, off_t at, const std::string& old, uint16_t done);

    int root_;
    CriticalRaiser raise_;
    bool root_user_;
    std::vector<OpenFile> files_;
    uint16_t extended_ = 0;  // what function 59h reports for the last failure
    std::string changed_;
};

}  // namespace posix
