// The keyboard of the host machine: the terminal's bytes, decoded into BIOS
// key words and put into the modelled BIOS buffer.
#pragma once

#include <deque>
#include <functional>

#include "platform/host/key_decoder.h"
#include "platform/virtual/machine.h"

namespace posix {

class HostKeyboard {
public:
    // fd: the terminal, in raw mode.
    HostKeyboard(int fd, KeyDecoder decoder);

    // The machine's poll_keys: puts what was typed into the BIOS buffer;
    // with wait, blocks until it holds a key. A Ctrl-Break empties the
    // buffer and leaves the word 0000h in it, as the PC's keyboard handler
    // does. A terminal that is gone ends the run.
    void poll(virt::Machine& m, bool wait);

    std::function<void()> before_wait;  // draws the mirror before blocking
    std::function<void()> on_resize;  // also after a continue: the terminal needs a full draw

private:
    void gather(virt::Machine& m, int timeout_ms);
    void read_bytes();

    int fd_;
    KeyDecoder decoder_;
    std::vector<uint16_t> words_;
    std::deque<uint16_t> overflow_;  // typed while the BIOS buffer was full
};

}  // namespace posix
