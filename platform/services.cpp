#include "platform/services.h"

#include "platform/bios_data.h"

using pc::Regs;

namespace {

// The registers of the call being made. Calls never overlap: a critical
// error or a trap that interrupts one abandons it for good, and the nested
// critical error during a disk reset is answered without a call.
Regs regs;

// The next call's registers: AX as given, and every other one not given,
// so that no value of an earlier call is passed on. Kept out of line, with
// the interrupt itself, so that each service is a few bytes.
[[gnu::noinline]] void load(uint16_t ax) {
    uint16_t not_given = uint16_t(pc::register_not_given * 0x0101);
    regs.ax = ax;
    regs.bx = not_given;
    regs.cx = not_given;
    regs.dx = not_given;
    regs.si = not_given;
    regs.di = not_given;
    regs.bp = not_given;
    regs.ds = not_given;
    regs.es = not_given;
    regs.flags = 0;
}

// AX and BX given; AX to CX.
[[gnu::noinline]] void load(uint16_t ax, uint16_t bx) {
    load(ax);
    regs.bx = bx;
}

[[gnu::noinline]] void load(uint16_t ax, uint16_t bx, uint16_t cx) {
    load(ax, bx);
    regs.cx = cx;
}

[[gnu::noinline]] Regs& interrupt(uint8_t vector) {
    pc::intcall(vector, regs);
    return regs;
}

[[gnu::noinline]] Regs& dos(uint16_t ax) {
    load(ax);
    return interrupt(0x21);
}

[[gnu::noinline]] Regs& video(uint16_t ax, uint16_t bx) {
    load(ax, bx);
    return interrupt(0x10);
}

[[gnu::noinline]] Regs& video(uint16_t ax) {
    load(ax);
    return interrupt(0x10);
}

uint16_t with_al(uint8_t ah, uint8_t al) { return uint16_t(ah << 8 | al); }

// DOS calls that report failure through the carry flag, once loaded: set it
// first, so a DOS that ignores the call reads as a failure.
[[gnu::noinline]] DosResult dos_call() {
    regs.flags = pc::carry_flag;
    interrupt(0x21);
    DosResult result = {0, regs.ax};
    if (regs.flags & pc::carry_flag) result = {uint16_t(result.value ? result.value : 1), 0};
    return result;
}

// The same with a buffer of the program at DS:DX.
[[gnu::noinline]] DosResult dos_call_at(const void* p) {
    pc::FarPtr far = pc::far_address(p);
    regs.ds = far.segment;
    regs.dx = far.offset;
    return dos_call();
}

}  // namespace

// ---- DOS process services ----

DosVersion dos_version() {
    Regs& r = dos(0x3000);  // DOS 1 leaves AL = 0
    return {r.al, r.ah};
}

void dos_exit(uint8_t code) {
    dos(with_al(0x4C, code));
    __builtin_unreachable();
}

void dos1_exit() {
    load(0);
    interrupt(0x20);
    __builtin_unreachable();
}

pc::FarPtr dos_get_vector(uint8_t vector) {
    Regs& r = dos(with_al(0x35, vector));
    return {r.es, r.bx};
}

void dos_set_vector(uint8_t vector, pc::FarPtr to) {
    load(with_al(0x25, vector));
    regs.ds = to.segment;
    regs.dx = to.offset;
    interrupt(0x21);
}

uint8_t dos_get_break() { return dos(0x3300).dl; }

void dos_set_break(uint8_t on) {
    load(0x3301);
    regs.dl = on;
    interrupt(0x21);
}

uint16_t dos_extended_error() {
    load(0x5900, 0);  // BX = 0: the version of the call
    return interrupt(0x21).ax;
}

void dos_disk_reset() { dos(0x0D00); }

// ---- DOS console services ----

void dos_direct_output(uint8_t ch) {
    load(0x0600);
    regs.dl = ch;
    interrupt(0x21);
}

void dos_flush_keyboard() { dos(0x0C00); }

uint8_t dos_flush_and_read_key() { return dos(0x0C07).al; }

bool dos_direct_input(uint8_t& ch) {
    load(0x0600);
    regs.dl = 0xFF;
    interrupt(0x21);
    ch = regs.al;
    return !(regs.flags & pc::zero_flag);
}

// ---- DOS handle services ----

DosResult dos_device_info(uint16_t handle) {
    load(0x4400, handle);
    DosResult res = dos_call();
    if (res.ok()) return {0, regs.dx};
    return res;
}

DosResult dos_write(uint16_t handle, const void* data, uint16_t count) {
    load(0x4000, handle, count);
    return dos_call_at(data);
}

DosResult dos_read(uint16_t handle, void* data, uint16_t count) {
    load(0x3F00, handle, count);
    return dos_call_at(data);
}

DosResult dos_open(const char* path, OpenAccess access) {
    load(with_al(0x3D, uint8_t(access)));
    return dos_call_at(path);
}

DosResult dos_close(uint16_t handle) {
    load(0x3E00, handle);
    return dos_call();
}

DosResult dos_duplicate(uint16_t handle) {
    load(0x4500, handle);
    return dos_call();
}

DosResult dos_seek(uint16_t handle, uint32_t position) {
    load(0x4200, handle, uint16_t(position >> 16));
    regs.dx = uint16_t(position);
    return dos_call();
}

uint8_t dos_current_drive() { return dos(0x1900).al; }

DosResult dos_current_directory(uint8_t drive, char (&path)[64]) {
    load(0x4700);
    regs.dl = drive;
    pc::FarPtr far = pc::far_address(path);
    regs.ds = far.segment;
    regs.si = far.offset;
    return dos_call();
}

// ---- BIOS video ----

VideoMode bios_get_mode() {
    Regs& r = video(0x0F00);
    return {uint8_t(r.al & 0x7F), r.ah, r.bh};
}

void bios_set_mode(uint8_t mode) { video(mode); }

void bios_select_page(uint8_t page) { video(with_al(0x05, page)); }

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    load(0x0100);
    regs.cx = with_al(start, end);
    interrupt(0x10);
}

void bios_set_cursor(uint8_t page, uint8_t row, uint8_t col) {
    load(0x0200, uint16_t(page << 8));
    regs.dx = with_al(row, col);
    interrupt(0x10);
}

CursorInfo bios_get_cursor(uint8_t page) {
    Regs& r = video(0x0300, uint16_t(page << 8));
    return {r.dh, r.dl, r.ch, r.cl};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, Window w) {
    load(with_al(0x06, lines), uint16_t(attribute << 8), with_al(w.top, w.left));
    regs.dx = with_al(w.bottom, w.right);
    interrupt(0x10);
}

void bios_write_char_attr(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) {
    load(with_al(0x09, ch), with_al(page, attribute), count);
    interrupt(0x10);
}

uint8_t bios_font_rows() {
    load(0x1130, 0);  // BH = 0: the font that INT 1Fh points at
    regs.dl = 0xFF;  // stays FFh where the function is missing
    uint8_t dl = interrupt(0x10).dl;
    return dl == 0xFF ? 0 : uint8_t(dl + 1);
}

bool bios_ega_present(bool& mono) {
    Regs& r = video(0x1200, 0x0010);
    mono = r.bh != 0;
    return r.bl != 0x10;
}

uint8_t bios_display_code() {
    Regs& r = video(0x1A00);
    return r.al == 0x1A ? r.bl : 0;
}

void bios_load_default_palette() {
    // Palette registers of the 16-colour modes as the adapter sets them,
    // then the border (overscan) colour.
    static const uint8_t defaults[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                         0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    load(0x1002);
    pc::FarPtr far = pc::far_address(defaults);
    regs.es = far.segment;
    regs.dx = far.offset;
    interrupt(0x10);
}

// ---- BIOS keyboard ----

KeyFunctions bios_key_functions() {
    bool enhanced = pc::far_load8(bios_data::segment, bios_data::keyboard_flags) & bios_data::enhanced_keyboard_bit;
    return enhanced ? KeyFunctions::enhanced : KeyFunctions::basic;
}

uint16_t bios_read_key(KeyFunctions functions) {
    load(functions == KeyFunctions::enhanced ? 0x1000 : 0x0000);
    return interrupt(0x16).ax;
}

bool bios_key_waiting(KeyFunctions functions, uint16_t& word) {
    load(functions == KeyFunctions::enhanced ? 0x1100 : 0x0100);
    regs.flags = pc::zero_flag;
    Regs& r = interrupt(0x16);
    word = r.ax;
    return (r.flags & pc::zero_flag) == 0;
}

// ---- BIOS data area ----

uint16_t bios_page_size() {
    return pc::far_load16(bios_data::segment, bios_data::page_size);
}

void bios_flush_keys() {
    KeyFunctions functions = bios_key_functions();
    uint16_t word;
    while (bios_key_waiting(functions, word)) bios_read_key(functions);
}

void bios_clear_break_flag() {
    uint8_t flags = pc::far_load8(bios_data::segment, bios_data::break_flag);
    if (flags & bios_data::break_flag_bit)
        pc::far_store8(bios_data::segment, bios_data::break_flag, uint8_t(flags & ~bios_data::break_flag_bit));
}

void bios_store_cursor(uint8_t page, uint8_t row, uint8_t col) {
    // The column, then the row: one word.
    pc::far_store16(bios_data::segment, bios_data::cursor_position(page), with_al(row, col));
}
