// Drive C of the host machine: a host folder as its root, which is also the
// current directory. DOS names are found case-insensitively; POSIX errors
// become what DOS would answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/posix_errors.h"
#include "platform/native/dos_names.h"
#include "platform/virtual/drive.h"

namespace host {

class HostDrive : public virt::Drive {
public:
    // Raises a DOS critical error with its code. It returns only when the
    // program's handler answered "ignore".
    using CriticalRaiser = std::function<void(uint8_t code, Transfer transfer)>;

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

private:
    struct OpenFile {
        int fd = -1;
        OpenAccess access = OpenAccess::read;
        bool write_protected = false;  // on a read-only file system
    };

    // The DOS answer to a failed call; a critical error is raised from here.
    // ignored: the program's handler answered "ignore".
    uint16_t fail(int posix_error, Transfer transfer, bool& ignored);
    uint16_t fail(int posix_error, Transfer transfer);
    // The folder of a path, as a descriptor to close unless it is the root.
    int open_folder(const DosPath& path, int& posix_error);
    std::optional<std::string> find(int folder, const std::string& dos_name);
    bool read_only_for_root(int fd);
    OpenFile* file_at(int file);
    int add_file(OpenFile f);

    int root_;
    CriticalRaiser raise_;
    bool root_user_;
    std::vector<OpenFile> files_;
};

}  // namespace host
