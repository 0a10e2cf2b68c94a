// The disk behind the DOS file services. The modelled PC has a drive in
// memory (MemoryDrive); the host machine plugs in a folder of its own.
// Paths are full DOS paths as the program resolves them ("C:\DOS\X.EXE").
// Every operation gives a DOS error code, 0 when it worked. A drive that
// meets a critical error raises it through Machine::raise_critical.
#pragma once

#include <cstdint>
#include <string>

#include "platform/open_access.h"

namespace virt {

class Drive {
public:
    virtual ~Drive() = default;

    // The current directory of drive C: no drive, no leading backslash,
    // "" for the root.
    virtual uint16_t current_directory(std::string& path) = 0;
    virtual uint16_t open(const std::string& path, OpenAccess access, int& file) = 0;
    virtual uint16_t create(const std::string& path, int& file) = 0;
    virtual uint16_t close(int file) = 0;
    virtual uint16_t read(int file, uint8_t* data, uint16_t count, uint16_t& done) = 0;
    virtual uint16_t write(int file, const uint8_t* data, uint16_t count, uint16_t& done) = 0;
    virtual uint16_t seek(int file, uint32_t position) = 0;
    // A commit: what the kernel holds of the file goes to the disk. A drive
    // without buffers has nothing to do.
    virtual uint16_t flush(int) { return 0; }
    // A disk reset: every file's buffers go to the disk.
    virtual void flush_all() {}
    // What DOS function 59h reports after the last failure (the DOS code
    // itself unless the drive knows better: 32 sharing, 33 lock, 82 ...).
    virtual uint16_t extended_error(uint16_t code) { return code; }
};

}  // namespace virt
