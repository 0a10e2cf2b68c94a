#include "platform/services.h"

using pc::Regs;

namespace {

Regs regs_ah(uint8_t ah, uint8_t al = 0) {
    Regs r{};
    r.ah = ah;
    r.al = al;
    return r;
}

// DOS calls that report failure through the carry flag: set it first, so a
// DOS that ignores the call reads as a failure.
DosResult dos_call(Regs& r) {
    r.flags |= pc::carry_flag;
    pc::intcall(0x21, r);
    if (r.flags & pc::carry_flag) return {r.ax ? r.ax : uint16_t(1), 0};
    return {0, r.ax};
}

void set_ds_dx(Regs& r, const void* p) {
    pc::FarPtr far = pc::far_address(p);
    r.ds = far.segment;
    r.dx = far.offset;
}

}  // namespace

// ---- DOS process services ----

DosVersion dos_version() {
    Regs r = regs_ah(0x30);  // DOS 1 leaves AL = 0
    pc::intcall(0x21, r);
    return {r.al, r.ah};
}

void dos_exit(uint8_t code) {
    Regs r = regs_ah(0x4C, code);
    pc::intcall(0x21, r);
    __builtin_unreachable();
}

void dos1_exit() {
    Regs r{};
    pc::intcall(0x20, r);
    __builtin_unreachable();
}

pc::FarPtr dos_get_vector(uint8_t vector) {
    Regs r = regs_ah(0x35, vector);
    pc::intcall(0x21, r);
    return {r.es, r.bx};
}

void dos_set_vector(uint8_t vector, pc::FarPtr to) {
    Regs r = regs_ah(0x25, vector);
    r.ds = to.segment;
    r.dx = to.offset;
    pc::intcall(0x21, r);
}

uint8_t dos_get_break() {
    Regs r = regs_ah(0x33, 0x00);
    pc::intcall(0x21, r);
    return r.dl;
}

void dos_set_break(uint8_t on) {
    Regs r = regs_ah(0x33, 0x01);
    r.dl = on;
    pc::intcall(0x21, r);
}

uint16_t dos_extended_error() {
    Regs r = regs_ah(0x59);
    r.bx = 0;
    pc::intcall(0x21, r);
    return r.ax;
}

void dos_disk_reset() {
    Regs r = regs_ah(0x0D);
    pc::intcall(0x21, r);
}

// ---- DOS console services ----

void dos_direct_output(uint8_t ch) {
    Regs r = regs_ah(0x06);
    r.dl = ch;
    pc::intcall(0x21, r);
}

void dos_flush_keyboard() {
    Regs r = regs_ah(0x0C, 0x00);
    pc::intcall(0x21, r);
}

uint8_t dos_flush_and_read_key() {
    Regs r = regs_ah(0x0C, 0x07);
    pc::intcall(0x21, r);
    return r.al;
}

// ---- DOS handle services ----

DosResult dos_device_info(uint16_t handle) {
    Regs r = regs_ah(0x44, 0x00);
    r.bx = handle;
    DosResult res = dos_call(r);
    if (res.ok()) res.value = r.dx;
    return res;
}

DosResult dos_write(uint16_t handle, const void* data, uint16_t count) {
    Regs r = regs_ah(0x40);
    r.bx = handle;
    r.cx = count;
    set_ds_dx(r, data);
    return dos_call(r);
}

DosResult dos_read(uint16_t handle, void* data, uint16_t count) {
    Regs r = regs_ah(0x3F);
    r.bx = handle;
    r.cx = count;
    set_ds_dx(r, data);
    return dos_call(r);
}

DosResult dos_open(const char* path, OpenAccess access) {
    Regs r = regs_ah(0x3D, uint8_t(access));
    set_ds_dx(r, path);
    return dos_call(r);
}

DosResult dos_close(uint16_t handle) {
    Regs r = regs_ah(0x3E);
    r.bx = handle;
    return dos_call(r);
}

DosResult dos_seek(uint16_t handle, uint32_t position) {
    Regs r = regs_ah(0x42, 0x00);
    r.bx = handle;
    r.cx = uint16_t(position >> 16);
    r.dx = uint16_t(position);
    return dos_call(r);
}

uint8_t dos_current_drive() {
    Regs r = regs_ah(0x19);
    pc::intcall(0x21, r);
    return r.al;
}

DosResult dos_current_directory(uint8_t drive, char (&path)[64]) {
    Regs r = regs_ah(0x47);
    r.dl = drive;
    pc::FarPtr far = pc::far_address(path);
    r.ds = far.segment;
    r.si = far.offset;
    return dos_call(r);
}

// ---- BIOS video ----

VideoMode bios_get_mode() {
    Regs r = regs_ah(0x0F);
    pc::intcall(0x10, r);
    return {uint8_t(r.al & 0x7F), r.ah, r.bh};
}

void bios_set_mode(uint8_t mode) {
    Regs r = regs_ah(0x00, mode);
    pc::intcall(0x10, r);
}

void bios_select_page(uint8_t page) {
    Regs r = regs_ah(0x05, page);
    pc::intcall(0x10, r);
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    Regs r = regs_ah(0x01);
    r.ch = start;
    r.cl = end;
    pc::intcall(0x10, r);
}

void bios_set_cursor(uint8_t page, uint8_t row, uint8_t col) {
    Regs r = regs_ah(0x02);
    r.bh = page;
    r.dh = row;
    r.dl = col;
    pc::intcall(0x10, r);
}

CursorInfo bios_get_cursor(uint8_t page) {
    Regs r = regs_ah(0x03);
    r.bh = page;
    pc::intcall(0x10, r);
    return {r.dh, r.dl, r.ch, r.cl};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, Window w) {
    Regs r = regs_ah(0x06, lines);
    r.bh = attribute;
    r.ch = w.top;
    r.cl = w.left;
    r.dh = w.bottom;
    r.dl = w.right;
    pc::intcall(0x10, r);
}

void bios_write_char_attr(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) {
    Regs r = regs_ah(0x09, ch);
    r.bh = page;
    r.bl = attribute;
    r.cx = count;
    pc::intcall(0x10, r);
}

uint8_t bios_font_rows() {
    Regs r = regs_ah(0x11, 0x30);
    r.bh = 0x00;
    r.dl = 0xFF;  // stays FFh where the function is missing
    pc::intcall(0x10, r);
    return r.dl == 0xFF ? 0 : uint8_t(r.dl + 1);
}

bool bios_ega_present(bool& mono) {
    Regs r = regs_ah(0x12);
    r.bl = 0x10;
    pc::intcall(0x10, r);
    mono = r.bh != 0;
    return r.bl != 0x10;
}

uint8_t bios_display_code() {
    Regs r = regs_ah(0x1A, 0x00);
    pc::intcall(0x10, r);
    return r.al == 0x1A ? r.bl : 0;
}

void bios_load_default_palette() {
    // Palette registers of the 16-colour modes as the adapter sets them,
    // then the border (overscan) colour.
    static const uint8_t defaults[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                         0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    Regs r = regs_ah(0x10, 0x02);
    pc::FarPtr far = pc::far_address(defaults);
    r.es = far.segment;
    r.dx = far.offset;
    pc::intcall(0x10, r);
}

// ---- BIOS keyboard ----

bool bios_enhanced_keyboard() {
    return (pc::far_load8(bios_data_segment, 0x96) & 0x10) != 0;
}

uint16_t bios_read_key(bool enhanced) {
    Regs r = regs_ah(enhanced ? 0x10 : 0x00);
    pc::intcall(0x16, r);
    return r.ax;
}

bool bios_key_waiting(bool enhanced, uint16_t& word) {
    Regs r = regs_ah(enhanced ? 0x11 : 0x01);
    r.flags = pc::zero_flag;
    pc::intcall(0x16, r);
    word = r.ax;
    return (r.flags & pc::zero_flag) == 0;
}

// ---- BIOS data area ----

uint16_t bios_page_size() {
    return pc::far_load16(bios_data_segment, 0x4C);
}

void bios_store_cursor(uint8_t page, uint8_t row, uint8_t col) {
    uint16_t at = uint16_t(0x50 + 2 * (page & 7));
    pc::far_store8(bios_data_segment, at, col);
    pc::far_store8(bios_data_segment, uint16_t(at + 1), row);
}
