// Fuzzes the native program's terminal mirror with the screens that the
// whole program makes on the modelled PC. The first byte chooses the
// terminal; the rest is a program_fuzz input. Whatever the keys put on the
// screen, the mirror sends no control byte outside its own escape
// sequences, and a terminal that follows what it sends shows the screen
// and the cursor each time the program waits for a key, and at the end.
// With bit 7 of the first byte the rest edits a screen of its own instead,
// with any characters and attributes, which the program never writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/entry.h"
#include "platform/native/cp437.h"
#include "platform/native/machine_screen.h"
#include "platform/native/mirror.h"
#include "platform/virtual/machine.h"
#include "tests/fuzz/fuzz_setup.h"
#include "tests/fuzz/terminal_model.h"

namespace {

using namespace fuzz;

constexpr int terminal_rows[4] = {25, 24, 50, 30};
constexpr int terminal_columns[4] = {80, 40, 79, 100};

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::abort();
}

native::TerminalCaps caps_for(uint8_t choice) {
    native::TerminalCaps caps;
    caps.move = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
    caps.clear = "\x1b[H\x1b[2J";
    caps.cursor_hidden = "\x1b[?25l";
    caps.cursor_visible = "\x1b[?25h";
    if (choice & 0x10) caps.cursor_style = [](int style) { return "\x1b[" + std::to_string(style) + " q"; };
    caps.cursor_style_reset = choice & 0x10 ? "\x1b[0 q" : "";
    caps.attributes_off = "\x1b[0m";
    caps.bold = "\x1b[1m";
    caps.blink = "\x1b[5m";
    if (choice & 0x20) {
        caps.foreground = [](int c) { return "\x1b[3" + std::to_string(c) + "m"; };
        caps.background = [](int c) { return "\x1b[4" + std::to_string(c) + "m"; };
    }
    caps.last_cell_scrolls = choice & 0x40;
    caps.rows = terminal_rows[choice & 3];
    caps.columns = terminal_columns[(choice >> 2) & 3];
    return caps;
}

struct Watch {
    const native::TerminalCaps& caps;
    native::Mirror mirror;
    TerminalModel terminal;

    explicit Watch(const native::TerminalCaps& c) : caps(c), mirror(c), terminal(c.rows, c.columns) {}

    void update(const virt::Machine& m) { update(native::screen_image(m)); }

    void update(const native::ScreenImage& s) {
        std::string why;
        if (!terminal.take(mirror.update(s), false, why)) fault(why);
        int rows = std::min(s.rows, caps.rows), columns = std::min(s.columns, caps.columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (caps.last_cell_scrolls && r == caps.rows - 1 && c == caps.columns - 1) continue;
                std::string_view due = native::cp437_glyph(uint8_t(s.cells[size_t(r * s.columns + c)]));
                if (terminal.glyph(r, c) != due)
                    fault("the terminal does not show the screen at row " + std::to_string(r) + ", column " +
                          std::to_string(c) + ": " + terminal.glyph(r, c) + " for " + std::string(due));
            }
        int row = std::min(s.cursor_row, caps.rows - 1), col = std::min(s.cursor_col, caps.columns - 1);
        if (terminal.row() != row || terminal.col() != col) fault("the terminal's cursor is not the screen's");
    }
};

// Edits of four bytes: a cell (two bytes) and its new character and
// attribute; a cell byte pair of FFh FFh instead moves the cursor and sets
// its shape. The terminal is checked after every edit.
void edit_screens(Watch& watch, const uint8_t* p, size_t n) {
    native::ScreenImage s;
    s.rows = 25;
    s.columns = (n > 0 && (p[0] & 1)) ? 40 : 80;
    s.cells.assign(size_t(s.rows * s.columns), 0x0720);
    for (size_t i = 1; i + 4 <= n; i += 4) {
        if (p[i] == 0xFF && p[i + 1] == 0xFF) {
            s.cursor_row = p[i + 2] % s.rows;
            s.cursor_col = p[i + 3] % s.columns;
            s.cursor_visible = p[i + 2] & 0x80;
            s.cursor_block = p[i + 3] & 0x80;
        } else {
            size_t cell = size_t(p[i] << 8 | p[i + 1]) % s.cells.size();
            s.cells[cell] = uint16_t(p[i + 3] << 8 | p[i + 2]);
        }
        watch.update(s);
    }
    std::string why;
    if (!watch.terminal.take(watch.mirror.give_back(), true, why)) fault("at the end: " + why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    native::TerminalCaps caps = caps_for(data[0]);
    if (data[0] & 0x80) {
        Watch watch(caps);
        edit_screens(watch, data + 1, size - 1);
        return 0;
    }
    Setup s = decode(data + 1, size - 1);
    KeyFeed feed(s.key_groups);
    virt::Machine m;
    stage(m, s, feed);
    m.trace_calls = false;

    Watch watch(caps);
    m.poll_keys = [&](virt::Machine& machine, bool wait) {
        watch.update(machine);
        feed.poll(machine, wait);
    };
    try {
        m.run([] { program_entry(); });
    } catch (const virt::KeyboardExhausted&) {
    }
    watch.update(m);
    std::string why;
    if (!watch.terminal.take(watch.mirror.give_back(), true, why)) fault("at the end: " + why);
    return 0;
}
