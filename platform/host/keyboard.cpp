/*
 * Carries terminal bytes through the decoder into words_, then overflow_, then the machine's
 * key_buffer, so keys keep their typing order. A waiting poll first makes one pass that does not
 * wait for input, then blocks in gather until key_buffer holds a word. The signal descriptor is
 * watched beside the terminal, so a Ctrl-Break or a resize also wakes a blocked wait.
 */
#include "platform/host/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/terminal.h"

namespace posix {

namespace {

constexpr size_t bios_buffer_keys = 15;
// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key by itself.
constexpr int escape_wait_ms = 60;

}  // namespace

HostKeyboard::HostKeyboard(int fd, KeyDecoder decoder) : fd_(fd), decoder_(std::move(decoder)) {}

void HostKeyboard::read_bytes() {
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input (0) counts as failure too; returning instead would leave a waiting poll looping
    // on a dead terminal.
    if (n <= 0) throw virt::Terminated{1, false};
    decoder_.feed(std::string_view(buf, size_t(n)), words_);
}

void HostKeyboard::gather(virt::Machine& m, int timeout_ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signal_events_fd(), POLLIN, 0}};
    if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms) > 0) {
        if (fds[1].revents) {
            SignalEvents e = take_signal_events();
            if (e.ctrl_break) {
                // Words queued before the Break are dropped from both queues; bytes read below
                // land behind the 0000h.
                m.key_buffer.clear();
                overflow_.clear();
                m.key_buffer.push_back(0x0000);
            }
            if ((e.resized || e.continued) && on_resize) on_resize();
        }
        if (fds[0].revents) {
            read_bytes();
            while (decoder_.pending()) {
                pollfd more = {fd_, POLLIN, 0};
                if (::poll(&more, 1, escape_wait_ms) > 0) read_bytes();
                else decoder_.flush(words_);
            }
        }
    }
    for (uint16_t w : words_) overflow_.push_back(w);
    words_.clear();
    // With 12 words in key_buffer and 5 queued, 3 move and 2 stay for a later call.
    while (!overflow_.empty() && m.key_buffer.size() < bios_buffer_keys) {
        m.key_buffer.push_back(overflow_.front());
        overflow_.pop_front();
    }
}

void HostKeyboard::poll(virt::Machine& m, bool wait) {
    gather(m, 0);
    while (wait && m.key_buffer.empty()) {
        if (before_wait) before_wait();
        gather(m, -1);
    }
}

}  // namespace posix
