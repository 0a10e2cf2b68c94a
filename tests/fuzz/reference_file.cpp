#include "tests/fuzz/reference_file.h"

#include <algorithm>
#include <cstring>

namespace fuzz {

namespace {

using virt::DriveOperation;

constexpr uint16_t denied = 5;
constexpr uint16_t sharing_violation = 32, lock_violation = 33;

class Steps {
public:
    explicit Steps(const FileCase& c) : c_(c), critical_(c.critical), drive_(c.drive) {
        out_.after = c.bytes;
    }

    FileOutcome run() {
        if (critical(0x19) || critical(0x47)) return out_;
        if (drive(DriveOperation::current_directory)) return fail(68), out_;
        if (!open()) return out_;
        if (critical(0x44) || !read()) return close_at_end(), out_;
        if (std::memcmp(record_, test::pattern.data(), 5) != 0) {
            out_.abort_lines = true;
            return close_at_end(), out_;
        }
        std::memcpy(record_, test::replacement.data(), 5);
        if (!write() || !commit()) return close_at_end(), out_;
        out_.success_line = true;
        return close_at_end(), out_;
    }

private:
    const FileCase& c_;
    std::optional<virt::CriticalFault> critical_;
    std::optional<virt::DriveFault> drive_;
    FileOutcome out_;
    uint16_t extended_ = 0;
    int access_ = 2;
    bool open_ = false;
    bool duplicate_open_ = false;
    uint8_t record_[16] = {};

    void fail(uint16_t number) { out_.reports.push_back(number); }

    // DOS function ah is called: true when the critical error strikes (and
    // has been reported).
    bool critical(uint8_t ah) {
        if (!critical_ || critical_->ah != ah) return false;
        if (critical_->skip > 0) {
            --critical_->skip;
            return false;
        }
        fail(critical_error_number(*critical_, c_.dos_major));
        critical_.reset();
        return true;
    }

    // The drive is reached: the injected failure's DOS code, or 0.
    uint16_t drive(DriveOperation op, int* written = nullptr) {
        if (!drive_ || drive_->operation != op) return 0;
        if (drive_->skip > 0) {
            --drive_->skip;
            return 0;
        }
        virt::DriveFault f = *drive_;
        if (drive_->times > 0 && --drive_->times == 0) drive_.reset();
        if (written && f.written >= 0) {
            *written = f.written;
            return 0;
        }
        extended_ = f.extended ? f.extended : f.error;
        return f.error;
    }

    uint16_t natural(uint16_t code, uint16_t extended = 0) {
        if (code) extended_ = extended ? extended : code;
        return code;
    }

    uint16_t verdict() const {
        if (c_.dos_major >= 3 && (extended_ == sharing_violation || extended_ == lock_violation)) return 70;
        return 75;
    }

    bool open() {
        for (access_ = 2;; --access_) {
            if (critical(0x3D)) return false;
            uint16_t e = drive(DriveOperation::open);
            if (!e) {
                switch (c_.kind) {
                case FileKind::missing: e = natural(2); break;
                case FileKind::folder: e = natural(denied); break;
                case FileKind::held_open: e = natural(denied, sharing_violation); break;
                case FileKind::read_only: e = access_ != 0 ? natural(denied) : 0; break;
                default: break;
                }
            }
            if (!e) break;
            if (e == 2) return fail(53), false;
            if (e == 3) return fail(76), false;
            if (e != denied) return fail(75), false;
            if (access_ == 0) return fail(verdict()), false;
        }
        open_ = true;
        return true;
    }

    bool seek() {
        if (critical(0x42)) return false;
        if (drive(DriveOperation::seek)) return fail(63), false;
        return true;
    }

    bool read() {
        if (!seek() || critical(0x3F)) return false;
        uint16_t e = drive(DriveOperation::read);
        if (!e && access_ == 1) e = natural(denied);
        if (!e && c_.kind == FileKind::locked) e = natural(denied, lock_violation);
        if (e) return fail(verdict()), false;
        uint32_t size = c_.bytes.size();
        if (size > record_at) c_.bytes.read(record_at, record_, std::min<uint32_t>(16, size - record_at));
        return true;
    }

    bool write() {
        if (!seek() || critical(0x40)) return false;
        int written = -1;
        uint16_t e = drive(DriveOperation::write, &written);
        if (!e && access_ == 0) e = natural(denied);
        if (!e && c_.kind == FileKind::locked) e = natural(denied, lock_violation);
        if (e) return fail(verdict()), false;
        uint64_t size = out_.after.size();
        uint64_t wanted = written >= 0 && written < 16 ? uint64_t(written) : 16;
        uint64_t end = std::min<uint64_t>(record_at + wanted, size + c_.free_space);
        uint32_t done = end > record_at ? uint32_t(end - record_at) : 0;
        if (done > 0 && !c_.write_protected) {  // a write-protected medium keeps it in the buffers
            if (record_at + done > size) out_.after.resize(record_at + done);
            out_.after.write(record_at, record_, done);
        }
        if (done == 16) return true;
        // A full disk: the handle is closed unchecked, then 61.
        open_ = false;
        if (critical(0x3E)) {
            drive(DriveOperation::close);  // closed once more by the release hook
            return false;
        }
        drive(DriveOperation::close);
        fail(61);
        return false;
    }

    // After the write: a duplicate of the handle is made and closed, which
    // puts the file on the disk.
    bool commit() {
        if (critical(0x45)) return false;
        if (critical(0x3E)) {
            duplicate_open_ = true;  // abandoned: DOS still holds it
            return false;
        }
        // The buffers go to the medium, which refuses: the write-protect
        // critical error, and the buffers are dropped.
        if (c_.write_protected) return fail(70), false;
        return true;
    }

    // The end routines close the file; a failure is reported too, but not
    // after a report: then a critical error there is answered "ignore", and
    // a close that DOS refuses all the same is released without a word.
    void close_at_end() {
        if (!open_) return;
        open_ = false;
        bool after_report = !out_.reports.empty();
        // While the duplicate is open, a close of the handle only commits.
        auto drive_close = [&] { return duplicate_open_ ? uint16_t(0) : drive(DriveOperation::close); };
        if (after_report ? ignored(0x3E) : critical(0x3E)) {
            drive_close();  // closed once more by the release hook
            return;
        }
        if (drive_close() && !after_report) fail(verdict());
    }

    // A critical error that DOS is told to ignore: the call goes on.
    bool ignored(uint8_t ah) {
        if (critical_ && critical_->ah == ah) {
            if (critical_->skip > 0) --critical_->skip;
            else critical_.reset();
        }
        return false;
    }
};

}  // namespace

uint16_t critical_error_number(const virt::CriticalFault& f, uint8_t dos_major) {
    uint16_t extended = f.extended_error ? f.extended_error : uint16_t(0x13 + f.code);
    if (dos_major >= 3 && (extended == sharing_violation || extended == lock_violation)) return 70;
    bool disk = f.disk || (f.device_attribute & 0x0080);
    switch (f.code) {
    case 0x00: return 70;
    case 0x01: return 68;
    case 0x02: return disk ? 71 : 24;
    case 0x07: return disk ? 72 : 57;
    case 0x09: return 27;
    case 0x0A: return 25;
    default: return 57;
    }
}

FileOutcome expect_file_steps(const FileCase& c) { return Steps(c).run(); }

}  // namespace fuzz
