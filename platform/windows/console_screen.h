// The Windows console as the PC's text screen: the screen image written
// cell by cell into the console's window through the console buffer API,
// and the console's own state saved at start and given back at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/native/mirror.h"

namespace windows {

using namespace native;  // the parts every native program shares

class ConsoleScreen {
public:
    // out: a console output handle. False when it is none.
    bool open(void* out);

    // The console window's size.
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // The program's name as the console's title.
    void show_title();

    // Shows the screen at the window's top left, what fits of it; the first
    // draw clears the window.
    void draw(const ScreenImage& screen);

    // The console's cursor, text attribute, modes, code pages and title as
    // they were, the cursor at the start of a line below what the screen
    // shows. Once; safe from the console's control handler.
    void give_back();

private:
    void* out_ = nullptr;
    int rows_ = 25, columns_ = 80;
    short left_ = 0, top_ = 0;  // the window's top left in the buffer
    bool drawn_ = false;
    std::vector<uint16_t> shadow_;  // the cells drawn last
    int shadow_columns_ = 0;
    int drawn_rows_ = 0, drawn_columns_ = 0;  // what fits of the screen
    int screen_row_ = 0, screen_col_ = 0;  // the screen's cursor, shown or not
    int cursor_row_ = -1, cursor_col_ = -1;
    int cursor_visible_ = -1, cursor_block_ = -1;
    // What is given back.
    uint16_t attributes_ = 0x07;
    uint32_t cursor_size_ = 25;
    bool cursor_was_visible_ = true;
    uint32_t output_mode_ = 0;
    unsigned output_cp_ = 0;
    std::wstring title_;
    bool given_back_ = false;
};

// The PC speaker's beep: a short tone, which the console's own bell would
// not give everywhere (Wine's console drops it).
void beep();

}  // namespace windows
