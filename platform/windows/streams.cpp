#include "platform/windows/streams.h"

#include <windows.h>

namespace windows {

namespace {

constexpr size_t output_block = 4096;
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";  // UTF-8's, as Notepad may save it

}  // namespace

void* standard_handle(int which) {
    static const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE h = GetStdHandle(ids[which]);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;  // a process started without one has NULL
}

virt::HandleKind handle_kind(void* h, bool output) {
    DWORD mode;
    if (GetConsoleMode(h, &mode)) return virt::HandleKind::console;
    DWORD type = GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return virt::HandleKind::null_device;
    // A character device that is no console to GetConsoleMode: NUL, a port,
    // or the console opened for writing only, as cmd opens CON for
    // `filtmend > con`. Written like a file, so that the warning reaches
    // whatever it is (NUL drops it itself); read, it ends at once.
    if (type == FILE_TYPE_CHAR && !output) return virt::HandleKind::null_device;
    return virt::HandleKind::file;
}

bool write_fully(void* h, std::string_view bytes, uint32_t& error) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr)) {
            error = GetLastError();
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

bool InputFile::next(uint8_t& byte) {
    while (pending_.empty()) {
        if (before_read) before_read();
        uint8_t b = 0;
        DWORD n = 0;
        // The end of a file, or of a pipe whose writer has gone.
        bool got = ReadFile(handle_, &b, 1, &n, nullptr) && n == 1;
        if (at_start_) {
            if (got && b == uint8_t(byte_order_mark[mark_bytes_])) {
                at_start_ = ++mark_bytes_ < 3;
                continue;
            }
            // Not the mark after all: its first bytes are the input's.
            at_start_ = false;
            for (size_t i = 0; i < mark_bytes_; ++i) line_ends_.convert(uint8_t(byte_order_mark[i]), pending_);
        }
        if (got) line_ends_.convert(b, pending_);
        else if (pending_.empty()) return false;
    }
    byte = uint8_t(pending_.front());
    pending_.erase(0, 1);
    return true;
}

bool OutputFile::put(uint8_t byte) {
    if (error_) return false;
    buffer_ += char(byte);
    return buffer_.size() < output_block || flush();
}

bool OutputFile::flush() {
    if (!error_ && !buffer_.empty()) {
        uint32_t e = 0;
        if (!write_fully(handle_, buffer_, e)) error_ = e ? e : ERROR_WRITE_FAULT;
    }
    buffer_.clear();
    return !error_;
}

}  // namespace windows
