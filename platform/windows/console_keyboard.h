// The keyboard of filtmend.exe: the console's key events as BIOS key words
// in the modelled BIOS buffer. Ctrl-C and Ctrl-Break come through the
// console's control handler, never as an end of the program.
#pragma once

#include <deque>
#include <functional>

#include "platform/virtual/machine.h"

namespace windows {

class ConsoleKeyboard {
public:
    // in: the console input handle. Its modes and code page are saved and
    // set for the run: keys one by one, no echo, Ctrl-C as a control event.
    explicit ConsoleKeyboard(void* in);

    // The machine's poll_keys: puts the next key typed into an empty BIOS
    // buffer, taking from the console only the events up to it, so that
    // the rest stays there for the shell; with wait, blocks until the
    // buffer holds a key. A Ctrl-Break empties the buffer and leaves the
    // word 0000h in it, as the PC's keyboard handler does; a Ctrl-C is its
    // key word. A console that is gone ends the run.
    void poll(virt::Machine& m, bool wait);

    // The input modes and code page as they were. Once; safe from the
    // control handler.
    void give_back();

    std::function<void()> before_wait;  // draws the screen before blocking

private:
    void gather(virt::Machine& m, bool wait);
    void take_events(bool all);

    void* in_;
    uint32_t mode_ = 0;
    unsigned input_cp_ = 0;
    bool given_back_ = false;
    std::deque<uint16_t> overflow_;  // typed while the BIOS buffer was full
};

// What the control handler saw since the last call.
struct ControlEvents {
    int ctrl_c = 0;
    bool ctrl_break = false;
};

// Installs the console's control handler. With a keyboard, Ctrl-C and
// Ctrl-Break are keys; without one they end the program as a Ctrl-C ends a
// console program, after the write in progress and with the console given
// back (farewell). A closing console ends it the same way.
void install_control_handler(bool break_is_key, std::function<void()> farewell);
ControlEvents take_control_events();
void* control_event();  // signalled when an event is waiting

}  // namespace windows
