// A real kernel's disk buffers in front of a drive: written bytes stay in
// memory until the file is committed or closed or the disks are reset, and
// only then go to the drive. A write-protected medium fails there, with a
// critical error, and not at the write, which has already succeeded. A
// commit or close of a written file also writes its directory entry, which
// fails again on that medium until the file is closed; a disk reset drops
// the buffers but not the entry that the kernel keeps for an open file.
// After the program's handler answers such a close's critical error, a
// FreeDOS kernel counts the close as done; an MS-DOS kernel fails it with
// "invalid handle", extended error 53h ("fail on INT 24h").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/virtual/drive.h"

namespace virt {

class BufferedDrive : public Drive {
public:
    explicit BufferedDrive(Drive& disk) : disk_(disk) {}

    // The medium refuses every write with this critical error: 00h a
    // write-protected floppy, 0Ch (general failure) a sector gone bad.
    std::optional<uint8_t> refusal;
    // An MS-DOS kernel: a refused close fails once answered.
    bool fail_answered_close = false;
    // Bytes written that have not reached the disk.
    bool dirty() const { return !pending_.empty(); }

    uint16_t current_directory(std::string& path) override { return disk_.current_directory(path); }
    uint16_t open(const std::string& path, OpenAccess access, int& file) override;
    uint16_t create(const std::string& path, int& file) override;
    uint16_t close(int file) override;
    uint16_t read(int file, uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t write(int file, const uint8_t* data, uint16_t count, uint16_t& done) override;
    uint16_t seek(int file, uint32_t position) override;
    uint16_t extended_error(uint16_t code) override;
    uint16_t flush(int file) override;
    void flush_all() override;

private:
    struct Pending {
        int file;
        uint32_t position;
        std::vector<uint8_t> bytes;
    };
    Drive& disk_;
    std::map<int, uint32_t> positions_;  // of the open files, as the program sees them
    std::vector<int> read_only_;         // files opened for reading alone
    std::vector<Pending> pending_;
    std::vector<int> written_;  // files whose directory entry is still to be written
    uint16_t extended_ = 0;     // of the last failure made here, 0: the disk's

    bool holds(int file) const;
    // The medium refuses: the critical error; true when the program's
    // handler answered instead of abandoning the call.
    bool refused();
    void drop(int file);
    uint16_t write_out(int file);
};

}  // namespace virt
