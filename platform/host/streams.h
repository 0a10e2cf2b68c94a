// Standard input and output of the host process as DOS handles 0 and 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/line_ends.h"
#include "platform/virtual/machine.h"

namespace host {

// What a descriptor is to DOS: a terminal is the console, a character
// device that is not a terminal (/dev/null) another device, anything else
// (a file, a pipe, a socket) a file.
virt::HandleKind handle_kind(int fd);

// Redirected standard input, one byte a read so that nothing after the
// answer is taken from a file that others read on.
class InputFile {
public:
    explicit InputFile(int fd) : m_fd(fd) {}
    bool next(uint8_t& byte);  // false at the end
    std::function<void()> before_read;  // a read may block: draw first

private:
    int m_fd;
    InputLineEnds m_line_ends;
    std::string m_pending;
};

// Redirected standard output, gathered and written in blocks.
class OutputFile {
public:
    explicit OutputFile(int fd) : m_fd(fd) {}
    void put(uint8_t byte);
    void flush();
    void finish();

private:
    int m_fd;
    OutputLineEnds m_line_ends;
    std::string m_buffer;
};

}  // namespace host
