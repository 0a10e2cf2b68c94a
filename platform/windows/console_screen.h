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
    // out: a console output handle. False when it is none. shared: another
    // program writes to the same console (the reader of a redirected
    // standard output): the screen is then drawn only where it changes,
    // from where that program left the console's cursor, and never cleared.
    bool open(void* out, bool shared = false);

    // The console window's size.
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // The program's name as the console's title.
    void show_title();

    // Shows the screen at the window's top left, what fits of it; the first
    // draw clears the window. Shared: the cells that changed since the last
    // hand over, the screen's cursor on the other program's; the rows above
    // its cursor hold that program's lines.
    void draw(const ScreenImage& screen);
    // Before the other program's next output: shared, the cells drawn since
    // the last hand over show again what they showed, the console's cursor
    // goes back to where that program left it, and the screen as it is now
    // counts as shown (its text is in that output); else the same as draw.
    void hand_over(const ScreenImage& screen);

    // The console's cursor, text attribute, modes, code pages and title as
    // they were, the cursor at the start of a line below what the screen
    // shows (shared, where the other program left it). Once; safe from the
    // console's control handler.
    void give_back();

private:
    void draw_shared(const ScreenImage& screen);
    void take_back_shared();
    void take_as_shown(const ScreenImage& screen);
    bool anchor();  // finds where the other program left the console's cursor
    // The cursor's shape and visibility; its place in the buffer (x, y)
    // unless x is -1.
    void show_cursor(const ScreenImage& screen, bool visible, int x, int y);

    void* out_ = nullptr;
    bool shared_ = false;
    int rows_ = 25, columns_ = 80;
    short left_ = 0, top_ = 0;  // the window's top left in the buffer
    bool drawn_ = false;
    std::vector<uint16_t> shadow_;  // the cells drawn last
    int shadow_columns_ = 0;
    int drawn_rows_ = 0, drawn_columns_ = 0;  // what fits of the screen
    int screen_row_ = 0, screen_col_ = 0;  // the screen's cursor, shown or not
    int cursor_row_ = -1, cursor_col_ = -1;
    int cursor_visible_ = -1, cursor_block_ = -1;
    // Shared: the screen's cursor at the last hand over, and where the other
    // program left the console's (known once something is drawn); the
    // console's cells under what was drawn since, as they were.
    int anchor_row_ = 0, anchor_col_ = 0;
    int lowest_drawn_row_ = 0;
    bool anchored_ = false;
    short anchor_x_ = 0, anchor_y_ = 0;
    int buffer_columns_ = 0, buffer_rows_ = 0;
    struct Covered {
        short x, y;
        wchar_t character;
        uint16_t attributes;
    };
    std::vector<Covered> covered_;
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
