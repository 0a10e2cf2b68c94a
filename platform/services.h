// Typed DOS and BIOS calls, shared by every machine: each packs the
// registers, calls the interrupt through the seam and unpacks the answer.
// DOS calls that fail give back the DOS error code; what it means is the
// caller's business.
#pragma once

#include "platform/open_access.h"
#include "platform/pc.h"

// A DOS call's outcome: error is 0 on success, else the DOS error code;
// value is AX (a handle, a byte count) on success.
struct [[nodiscard]] DosResult {
    uint16_t error;
    uint16_t value;
    bool ok() const { return error == 0; }
};

// ---- DOS process services ----
struct DosVersion {
    uint8_t major;
    uint8_t minor;
};
DosVersion dos_version();                            // 30h
[[noreturn]] void dos_exit(uint8_t code);            // 4Ch
[[noreturn]] void dos1_exit();                       // INT 20h
pc::FarPtr dos_get_vector(uint8_t vector);           // 35h
void dos_set_vector(uint8_t vector, pc::FarPtr to);  // 25h
uint8_t dos_get_break();                             // 3300h
void dos_set_break(uint8_t on);                      // 3301h
uint16_t dos_extended_error();                       // 59h, BX = 0
void dos_disk_reset();                               // 0Dh

// ---- DOS console services ----
void dos_direct_output(uint8_t ch);  // 06h, DL != FFh
void dos_flush_keyboard();           // 0Ch, AL = 00h
uint8_t dos_flush_and_read_key();    // 0Ch, AL = 07h
bool dos_direct_input(uint8_t& ch);  // 06h, DL = FFh: false when no character waits

// ---- DOS handle services ----
constexpr uint16_t device_info_is_device = 0x0080;
constexpr uint16_t device_info_console_in = 0x0001;
constexpr uint16_t device_info_console_out = 0x0002;
constexpr uint16_t device_info_null = 0x0004;


DosResult dos_device_info(uint16_t handle);  // 4400h: value = DX
DosResult dos_write(uint16_t handle, const void* data, uint16_t count);  // 40h
DosResult dos_read(uint16_t handle, void* data, uint16_t count);         // 3Fh
DosResult dos_open(const char* path, OpenAccess access);  // 3Dh, compatibility sharing
DosResult dos_close(uint16_t handle);                     // 3Eh
DosResult dos_duplicate(uint16_t handle);                 // 45h: value = the new handle
DosResult dos_seek(uint16_t handle, uint32_t position);   // 42h, from the start
uint8_t dos_current_drive();                              // 19h: 0 = A
DosResult dos_current_directory(uint8_t drive, char (&path)[64]);  // 47h, drive 1 = A

// ---- BIOS video (INT 10h); rows and columns count from 0 here ----
struct VideoMode {
    uint8_t mode;
    uint8_t columns;
    uint8_t page;
};
struct CursorInfo {
    uint8_t row, column;
    uint8_t start_line, end_line;
};
struct Window {
    uint8_t top, left, bottom, right;
};

VideoMode bios_get_mode();                                     // 0Fh
void bios_set_mode(uint8_t mode);                              // 00h
void bios_select_page(uint8_t page);                           // 05h
void bios_set_cursor_shape(uint8_t start, uint8_t end);        // 01h
void bios_set_cursor(uint8_t page, uint8_t row, uint8_t col);  // 02h
CursorInfo bios_get_cursor(uint8_t page);                      // 03h
void bios_scroll_up(uint8_t lines, uint8_t attribute, Window w);  // 06h, 0 lines clears
void bios_write_char_attr(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count);  // 09h
uint8_t bios_font_rows();           // 1130h: rows on the screen, 0 when unsupported
bool bios_ega_present(bool& mono);  // 12h BL=10h
uint8_t bios_display_code();        // 1A00h: active display code, 0 when unsupported
void bios_load_default_palette();   // 1002h: the 16-colour defaults, border 0

// ---- BIOS keyboard (INT 16h) ----
// The functions that read the keyboard: 00h and 01h, or 10h and 11h of an
// enhanced keyboard, which also give its extra keys.
enum class KeyFunctions : uint8_t { basic, enhanced };
KeyFunctions bios_key_functions();  // BIOS data area 40:96h bit 4: enhanced
uint16_t bios_read_key(KeyFunctions functions);                  // 00h / 10h
bool bios_key_waiting(KeyFunctions functions, uint16_t& word);  // 01h / 11h
void bios_clear_break_flag();  // 40:71h bit 7, set by the BIOS at Ctrl-Break
void bios_flush_keys();        // 01h/00h until the buffer is empty

// ---- BIOS data area (platform/bios_data.h) ----
uint16_t bios_page_size();  // 40:4Ch
void bios_store_cursor(uint8_t page, uint8_t row, uint8_t col);  // 40:50h + 2 x page
