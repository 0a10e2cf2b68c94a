// Standard input and output of the host process as DOS handles 0 and 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/native/line_ends.h"
#include "platform/virtual/machine.h"

namespace posix {

// The first of standard input, output and error (0, 1, 2) that is closed,
// or -1. Asked before anything opens a descriptor, which would take its place.
int closed_standard_handle();

// False when standard input is open but cannot be read: open for writing
// only (as nohup leaves it) or a folder.
bool standard_input_readable();

// What a descriptor is to DOS: a terminal is the console, the null device
// (and, for input, any other character device that is not a terminal)
// another device, anything else a file. Standard output on a character
// device such as /dev/full is a file: its bytes go there.
virt::HandleKind handle_kind(int fd, bool output);

// Writes all the bytes, waiting where the descriptor is non-blocking. False,
// with errno, when a write fails.
bool write_fully(int fd, std::string_view bytes);

// Redirected standard input, one byte a read so that nothing after the
// answer is taken from a file that others read on.
class InputFile {
public:
    explicit InputFile(int fd) : fd_(fd) {}
    bool next(uint8_t& byte);  // false at the end
    std::function<void()> before_read;  // a read may block: draw first
    // Watched while a read waits; on_interrupt is called when it becomes
    // readable and must drain it (the signal events).
    int interrupt_fd = -1;
    std::function<void()> on_interrupt;

private:
    int fd_;
    native::InputLineEnds line_ends_;
    std::string pending_;
};

// Redirected standard output, gathered and written in blocks. After the
// first failed write nothing more is written.
class OutputFile {
public:
    explicit OutputFile(int fd) : fd_(fd) {}
    bool put(uint8_t byte);  // false once a write has failed
    bool flush();
    bool finish();
    int error() const { return error_; }  // errno of the failed write, else 0
    bool pending() const { return !error_ && !buffer_.empty(); }  // bytes that flush would write

private:
    int fd_;
    int error_ = 0;
    native::OutputLineEnds line_ends_;
    std::string buffer_;
};

}  // namespace posix
