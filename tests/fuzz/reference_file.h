// What the file steps must do after the answer Y: which run-time errors are
// reported, whether the abort lines or the success line appear, and the
// bytes that the file holds afterwards. A model of the record file's DOS
// calls over the modelled drive, with the injected faults taking effect
// where the machine makes them strike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/virtual/file_bytes.h"
#include "platform/virtual/machine.h"
#include "tests/support/target_file.h"

namespace fuzz {

enum class FileKind : uint8_t { missing, folder, regular, read_only, held_open, locked };

struct FileCase {
    FileKind kind = FileKind::regular;
    virt::FileBytes bytes;  // of a regular, read-only, held or locked file
    uint32_t free_space = 32u << 20;
    uint8_t dos_major = 6;
    std::optional<virt::CriticalFault> critical;
    std::optional<virt::DriveFault> drive;
    // A kernel's disk buffers in front of the drive (never with a drive
    // fault or a full disk); on a write-protected medium the commit fails.
    bool disk_buffers = false;
    bool write_protected = false;
};

struct FileOutcome {
    bool success_line = false;
    bool abort_lines = false;
    std::vector<uint16_t> reports;  // run-time errors, in the order reported
    virt::FileBytes after;
};

constexpr uint32_t record_at = test::pattern_at;

FileOutcome expect_file_steps(const FileCase& c);

// The run-time error that a critical error raises.
uint16_t critical_error_number(const virt::CriticalFault& f, uint8_t dos_major);

}  // namespace fuzz
