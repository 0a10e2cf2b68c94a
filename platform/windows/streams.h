// Standard input and output of filtmend.exe as DOS handles 0 and 1. The
// bytes pass as they are, DOS's line end, CR LF, being Windows' own, but
// for what Windows editors may write into an answer file: a line that
// ends with LF alone, a UTF-8 byte-order mark at the start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/native/line_ends.h"
#include "platform/virtual/machine.h"

namespace windows {

// A standard handle (0, 1, 2); nullptr when the process has none.
void* standard_handle(int which);

// What a standard handle is to DOS: the console, the null device (any
// other character device read), or a file (a disk file, a pipe, and any
// other character device written).
virt::HandleKind handle_kind(void* handle, bool output);

// Writes all the bytes; false, with the error, when a write fails.
bool write_fully(void* handle, std::string_view bytes, uint32_t& error);

// Redirected standard input, one byte a read so that nothing after the
// answer is taken from a file that others read on. A lone LF reads as
// CR LF; a UTF-8 byte-order mark at the start is skipped.
class InputFile {
public:
    explicit InputFile(void* handle) : handle_(handle) {}
    bool next(uint8_t& byte);  // false at the end
    std::function<void()> before_read;  // a read may block: draw first

private:
    void* handle_;
    bool at_start_ = true;
    size_t mark_bytes_ = 0;  // of the byte-order mark, read at the start
    native::InputLineEnds line_ends_;
    std::string pending_;  // what the program reads next
};

// Redirected standard output, gathered and written in blocks. After the
// first failed write nothing more is written.
class OutputFile {
public:
    explicit OutputFile(void* handle) : handle_(handle) {}
    bool put(uint8_t byte);  // false once a write has failed
    bool flush();
    bool pending() const { return !buffer_.empty(); }  // bytes not yet written
    uint32_t error() const { return error_; }  // of the failed write, else 0

private:
    void* handle_;
    uint32_t error_ = 0;
    std::string buffer_;
};

}  // namespace windows
