// The modelled PC's drive C, held in memory: folders and files with their
// read-only attribute, a current directory, free space, other programs
// that hold files, and failures that a test sets per operation.
//
// Paths that a test hands in are from the root, without drive or leading
// backslash ("QBASIC.EXE", "DOS\\QBASIC.EXE"). Paths that DOS hands in are
// full or relative DOS paths. Both are compared in upper case, as DOS does.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/virtual/drive.h"
#include "platform/virtual/file_bytes.h"

namespace virt {

enum class DriveOperation : uint8_t { current_directory, open, create, close, read, write, seek };

// Operations of one kind fail with a DOS code.
struct DriveFault {
    DriveOperation operation;
    uint16_t error;         // the DOS error code
    uint16_t extended = 0;  // what 59h reports afterwards; 0: the code itself
    int skip = 0;           // operations of that kind to let pass first
    int times = 1;          // failures before the fault is used up; 0: no end
    int written = -1;       // a write: instead of failing, writes this many bytes and reports them
};

// How another program holds a file.
enum class Holding : uint8_t {
    none,
    deny_all,  // opened it denying others: opens fail 5, sharing violation (32)
    locked,    // locked its bytes: reads and writes fail 5, lock violation (33)
};

class MemoryDrive : public Drive {
public:
    // ---- Set up by the test ----
    void add_folder(const std::string& path);  // and the folders above it
    void add_file(const std::string& path, const std::vector<uint8_t>& bytes, bool read_only = false);
    void add_file(const std::string& path, const FileBytes& bytes, bool read_only = false);  // shared, not copied
    void set_current_directory(const std::string& path);  // a folder added before; "" the root
    void hold(const std::string& path, Holding how);
    uint32_t free_space = 32u << 20;  // bytes that writes may still add to files
    std::vector<DriveFault> faults;
    int faults_taken = 0;  // failures and short writes given so far

    // ---- Reading the outcome ----
    bool exists(const std::string& path) const;  // a file or a folder
    bool is_folder(const std::string& path) const;
    std::optional<std::vector<uint8_t>> bytes(const std::string& path) const;  // files only
    const FileBytes* file(const std::string& path) const;                      // files only, else null
    int open_count() const;                 // files open now
    std::vector<std::string> paths_opened;  // as DOS handed them to open
    std::vector<std::string> paths_created;

    // ---- Drive ----
    uint16_t current_directory(std::string& path) override;
    uint16_t open(const std::string& path, OpenAccess access, int& file) override;
    uint16_t create(const std::string& path, int& file) override;
    uint16_t close(int file) override;
    uint16_t read(int file, uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t write(int file, const uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t seek(int file, uint32_t position) override;
    uint16_t extended_error(uint16_t code) override;

private:
    struct Node {
        bool folder = false;
        bool read_only = false;
        Holding holding = Holding::none;
        FileBytes bytes;
    };
    struct OpenFile {
        std::string key;
        OpenAccess access;
        uint32_t position = 0;
        bool open = true;
    };

    std::map<std::string, Node> nodes_;  // by upper-case path from the root; the root is implicit
    std::vector<OpenFile> files_;
    std::string current_;
    uint16_t extended_ = 0;  // of the last failure, 0: its code

    uint16_t fail(uint16_t code, uint16_t extended = 0);
    bool take_fault(DriveOperation operation, uint16_t& code, int* written = nullptr);
    uint16_t resolve(const std::string& dos_path, std::string& key) const;
    OpenFile* open_file(int file);
    Node* node(const std::string& key);
    const Node* node(const std::string& key) const;
};

}  // namespace virt
