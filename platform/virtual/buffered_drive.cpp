#include "platform/virtual/buffered_drive.h"

#include <algorithm>

#include "platform/dos_errors.h"
#include "platform/virtual/machine.h"

namespace virt {

uint16_t BufferedDrive::open(const std::string& path, OpenAccess access, int& file) {
    uint16_t e = disk_.open(path, access, file);
    if (!e) positions_[file] = 0;
    if (!e && access == OpenAccess::read) read_only_.push_back(file);
    return e;
}

uint16_t BufferedDrive::create(const std::string& path, int& file) {
    uint16_t e = disk_.create(path, file);
    if (!e) positions_[file] = 0;
    return e;
}

// The kernel gives the file's entry up whatever the medium says, so a
// close that the program abandons leaves nothing to write later.
uint16_t BufferedDrive::close(int file) {
    bool entry = std::erase(written_, file) > 0;
    bool refuse = refusal && (holds(file) || entry);
    if (!refuse && holds(file))
        if (uint16_t e = write_out(file)) return e;
    drop(file);
    positions_.erase(file);
    std::erase(read_only_, file);
    uint16_t e = disk_.close(file);
    if (refuse) {
        refused();
        if (fail_answered_close && !e) {
            extended_ = dos_fail_on_critical;
            return dos_invalid_handle;
        }
    }
    return e;
}

uint16_t BufferedDrive::extended_error(uint16_t code) {
    uint16_t extended = extended_;
    extended_ = 0;
    return extended ? extended : disk_.extended_error(code);
}

// Reads the disk, then what the buffers hold over it.
uint16_t BufferedDrive::read(int file, uint8_t* data, uint16_t count, uint16_t& done) {
    uint32_t at = positions_[file];
    if (uint16_t e = disk_.read(file, data, count, done)) return e;
    for (const Pending& p : pending_) {
        if (p.file != file) continue;
        for (size_t i = 0; i < p.bytes.size(); ++i) {
            uint32_t position = p.position + uint32_t(i);
            if (position < at || position >= at + count) continue;
            data[position - at] = p.bytes[i];
            done = std::max<uint16_t>(done, uint16_t(position - at + 1));
        }
    }
    positions_[file] = at + done;
    return disk_.seek(file, at + done);
}

// The kernel checks the handle's access at the write, before any buffer.
uint16_t BufferedDrive::write(int file, const uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    if (std::find(read_only_.begin(), read_only_.end(), file) != read_only_.end()) return dos_access_denied;
    uint32_t& at = positions_[file];
    pending_.push_back({file, at, std::vector<uint8_t>(data, data + count)});
    if (std::find(written_.begin(), written_.end(), file) == written_.end()) written_.push_back(file);
    at += count;
    done = count;
    return disk_.seek(file, at);
}

uint16_t BufferedDrive::seek(int file, uint32_t position) {
    uint16_t e = disk_.seek(file, position);
    if (!e) positions_[file] = position;
    return e;
}

bool BufferedDrive::holds(int file) const {
    return std::any_of(pending_.begin(), pending_.end(), [file](const Pending& p) { return p.file == file; });
}

bool BufferedDrive::refused() {
    Machine& m = current();
    CriticalFault fault;
    fault.ah = 0x40;
    fault.code = *refusal;
    fault.writing = true;
    m.raise_critical(fault);  // returns only when answered
    return true;
}

void BufferedDrive::drop(int file) {
    std::erase_if(pending_, [file](const Pending& p) { return p.file == file; });
}

// The buffers of one file go to the disk.
uint16_t BufferedDrive::write_out(int file) {
    uint32_t at = positions_[file];
    std::vector<Pending> mine;
    for (const Pending& p : pending_)
        if (p.file == file) mine.push_back(p);
    drop(file);
    for (const Pending& p : mine) {
        uint16_t done = 0;
        if (uint16_t e = disk_.seek(file, p.position)) return e;
        if (uint16_t e = disk_.write(file, p.bytes.data(), uint16_t(p.bytes.size()), done)) return e;
    }
    return disk_.seek(file, at);
}

// A commit or a close: the file's buffers, then its directory entry. When
// the program's handler answers "ignore", the kernel counts both as done.
uint16_t BufferedDrive::flush(int file) {
    bool entry = std::find(written_.begin(), written_.end(), file) != written_.end();
    if (!holds(file) && !entry) return 0;
    if (refusal) {
        refused();
        drop(file);
        std::erase(written_, file);
        return 0;
    }
    std::erase(written_, file);
    return write_out(file);
}

// A disk reset: every buffer; the directory entries of open files wait.
void BufferedDrive::flush_all() {
    std::vector<int> files;
    for (const Pending& p : pending_)
        if (std::find(files.begin(), files.end(), p.file) == files.end()) files.push_back(p.file);
    for (int file : files) {
        if (refusal) {
            refused();
            drop(file);
        } else {
            write_out(file);
        }
    }
}

}  // namespace virt
