// One fuzz input as a whole run: the machine, the file, the faults and the
// keys (or the bytes of redirected standard input), decoded so that every
// byte chooses something and every choice is within reach of a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/virtual/machine.h"
#include "tests/fuzz/reference_editor.h"
#include "tests/fuzz/reference_file.h"

namespace fuzz {

struct Setup {
    std::string command_tail;
    uint8_t dos_major = 6, dos_minor = 22;
    bool enhanced_keyboard = true;
    bool stdin_redirected = false, stdout_redirected = false;
    bool to_null_device = false;  // what is redirected is the NUL device, not a file
    uint8_t break_flag = 1;
    virt::Adapter adapter = virt::Adapter::vga;
    uint8_t mode = 3, rows = 25;
    bool ibm_ega_font_rows = false;
    uint8_t cursor_row = 0, cursor_col = 0;
    uint8_t shape_start = 6, shape_end = 7;
    FileCase file;
    std::vector<std::vector<uint16_t>> key_groups;  // each arrives at once, as a paste
    std::string stdin_bytes;
};

Setup decode(const uint8_t* data, size_t size);

// The keyboard of one run: a group goes into the BIOS buffer (15 at most at
// a time, the rest as the program takes keys) when the program waits with
// the buffer empty; after the last group, Enter, one at a time, as often as
// asked: a line being edited is accepted, and a refused one is followed by
// an empty line, so that every run ends.
class KeyFeed {
public:
    explicit KeyFeed(const std::vector<std::vector<uint16_t>>& groups) : groups_(groups) {}
    void poll(virt::Machine& m, bool wait);

private:
    const std::vector<std::vector<uint16_t>>& groups_;
    size_t group_ = 0, next_ = 0;
    bool started_ = false;
    int enters_ = 0;
};

// Puts the setup onto a fresh machine; the keyboard reads from feed.
void stage(virt::Machine& m, const Setup& s, KeyFeed& feed);

// The keys as the program's BIOS calls deliver them, with the Enters that
// the feed gives after them.
std::vector<KeyEvent> key_events(const Setup& s);

}  // namespace fuzz
