// QEMU's human monitor on a Unix socket: one command line at a time, its
// answer read up to the next prompt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace freedos {

class Monitor {
public:
    // Waits up to a few seconds for QEMU to open the socket.
    explicit Monitor(const std::filesystem::path& socket);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool connected() const { return fd_ >= 0; }
    // The answer without the echoed command line; empty when QEMU is gone.
    std::string command(const std::string& line);
    // `count` bytes of the guest's physical memory from `address`.
    std::vector<uint8_t> memory(uint32_t address, uint32_t count);

private:
    std::string read_to_prompt();
    int fd_ = -1;
};

}  // namespace freedos
