// Drive C of filtmend.exe: a Windows folder as its root, which is also the
// current directory. Windows finds the names, ignoring case as DOS does;
// Windows errors become what DOS would answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/native/dos_failure.h"
#include "platform/virtual/drive.h"

namespace windows {

using namespace native;  // the parts every native program shares

class WindowsDrive : public virt::Drive {
public:
    // Raises a DOS critical error with its code. It returns only when the
    // program's handler answered "ignore".

    // root: the folder's full path, without a trailing backslash.
    WindowsDrive(std::wstring root, CriticalRaiser raise);
    ~WindowsDrive() override;
    WindowsDrive(const WindowsDrive&) = delete;
    WindowsDrive& operator=(const WindowsDrive&) = delete;

    uint16_t current_directory(std::string& path) override;
    uint16_t open(const std::string& path, OpenAccess access, int& file) override;
    uint16_t create(const std::string& path, int& file) override;
    uint16_t close(int file) override;
    uint16_t read(int file, uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t write(int file, const uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t seek(int file, uint32_t position) override;
    // A commit: what Windows holds of the file in its cache goes to the disk.
    uint16_t flush(int file) override;
    uint16_t extended_error(uint16_t code) override;

    // Called before a file is opened or created: what the run has shown so
    // far goes out first.
    std::function<void()> before_open;
    // The name of a file whose bytes a write has changed, or "".
    const std::string& changed_file() const { return changed_; }

private:
    struct OpenFile {
        void* handle = nullptr;  // nullptr: the slot is free
        OpenAccess access = OpenAccess::read;
        std::string name;  // the name it was opened by, without drive and folders
    };

    // The DOS answer to a failed call; a critical error is raised from here.
    // ignored: the program's handler answered "ignore".
    uint16_t fail(uint32_t error, Transfer transfer, bool& ignored);
    uint16_t fail(uint32_t error, Transfer transfer);
    // The failure of a close or a commit, where bytes already taken are lost.
    uint16_t fail_to_store(uint32_t error);
    // The Windows path of a DOS path, or the DOS error code of a bad one.
    uint16_t windows_path(const std::string& dos_path, std::wstring& out);
    uint16_t open_handle(const std::wstring& path, uint32_t access, uint32_t disposition, Transfer transfer,
                         void*& handle);
    OpenFile* file_at(int file);
    int add_file(OpenFile f);

    std::wstring root_;
    CriticalRaiser raise_;
    std::vector<OpenFile> files_;
    uint32_t last_error_ = 0;  // of the last failed call, for the extended error
    std::string changed_;
};

// A DOS name's bytes (the PC's character set) as UTF-16.
std::wstring wide_from_pc(const std::string& bytes);

}  // namespace windows
