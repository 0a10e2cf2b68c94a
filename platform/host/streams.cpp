/*
 * Puts plain descriptors behind the byte-at-a-time handles of the DOS side. Input bytes pass from
 * read through a line-end converter into a pending string that next empties from the front; output
 * bytes pass through another converter into a buffer that goes out through write_fully. An output
 * error is kept, and put, flush and finish then report false; finish comes last, since it
 * completes the conversion.
 */
#include "platform/host/streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace posix {

namespace {

constexpr size_t output_block = 4096;

bool is_null_device(const struct stat& st) {
    struct stat null;
    return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

}  // namespace

int closed_standard_handle() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) return fd;
    return -1;
}

bool standard_input_readable() {
    int flags = fcntl(0, F_GETFL);
    struct stat st;
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) return false;
    return fstat(0, &st) != 0 || !S_ISDIR(st.st_mode);
}

virt::HandleKind handle_kind(int fd, bool output) {
    struct stat st;
    if (fstat(fd, &st) != 0) return virt::HandleKind::null_device;
    // Asked before the character-device test, because a terminal is a character device too.
    if (isatty(fd)) return virt::HandleKind::console;
    if (S_ISCHR(st.st_mode) && (!output || is_null_device(st))) return virt::HandleKind::null_device;
    return virt::HandleKind::file;
}

bool write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p = {fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n < 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool InputFile::next(uint8_t& byte) {
    if (pending_.empty()) {
        if (before_read) before_read();
        uint8_t b;
        ssize_t n;
        for (;;) {
            if (interrupt_fd >= 0) {
                pollfd fds[2] = {{fd_, POLLIN, 0}, {interrupt_fd, POLLIN, 0}};
                int ready = ::poll(fds, 2, -1);
                if (ready < 0 && errno == EINTR) continue;  // the events say what came
                // Any event on fd_, a hang-up included, leads on to read, which then reports the
                // end; an interrupt alone goes back to waiting.
                if (ready > 0) {
                    if (fds[1].revents && on_interrupt) on_interrupt();
                    if (!fds[0].revents) continue;
                }
            }
            n = ::read(fd_, &b, 1);
            if (n >= 0 || errno != EINTR) break;
        }
        if (n != 1) return false;
        line_ends_.convert(b, pending_);
    }
    byte = uint8_t(pending_.front());
    pending_.erase(0, 1);
    return true;
}

bool OutputFile::put(uint8_t byte) {
    if (error_) return false;
    line_ends_.convert(byte, buffer_);
    // At 4095 bytes put only gathers; at 4096 it writes the block and returns the outcome.
    return buffer_.size() < output_block || flush();
}

bool OutputFile::flush() {
    // EIO stands in when errno is 0, so that error_ cannot stay 0 after a failure.
    if (!error_ && !buffer_.empty() && !write_fully(fd_, buffer_)) error_ = errno ? errno : EIO;
    buffer_.clear();
    return !error_;
}

bool OutputFile::finish() {
    if (!error_) line_ends_.finish(buffer_);
    return flush();
}

}  // namespace posix
