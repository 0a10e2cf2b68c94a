#include "platform/host/streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/terminal.h"

namespace host {

namespace {

constexpr size_t output_block = 4096;

}  // namespace

virt::HandleKind handle_kind(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return virt::HandleKind::null_device;
    if (isatty(fd)) return virt::HandleKind::console;
    if (S_ISCHR(st.st_mode)) return virt::HandleKind::null_device;
    return virt::HandleKind::file;
}

bool InputFile::next(uint8_t& byte) {
    if (m_pending.empty()) {
        if (before_read) before_read();
        uint8_t b;
        ssize_t n;
        do n = ::read(m_fd, &b, 1);
        while (n < 0 && errno == EINTR);
        if (n != 1) return false;
        m_line_ends.convert(b, m_pending);
    }
    byte = uint8_t(m_pending.front());
    m_pending.erase(0, 1);
    return true;
}

void OutputFile::put(uint8_t byte) {
    m_line_ends.convert(byte, m_buffer);
    if (m_buffer.size() >= output_block) flush();
}

void OutputFile::flush() {
    write_all(m_fd, m_buffer);
    m_buffer.clear();
}

void OutputFile::finish() {
    m_line_ends.finish(m_buffer);
    flush();
}

}  // namespace host
