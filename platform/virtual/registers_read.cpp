// The registers that each call of DOS and the BIOS reads, as their
// documentation gives them, for the calls the program makes. A call that
// reads one that it was not given is refused, and so is one given a
// register that it does not read: a value left from an earlier call.
#include <stdexcept>
#include <string>

#include "platform/virtual/machine.h"

namespace virt {

namespace {

enum Register : uint16_t {
    al = 1 << 0, bh = 1 << 1, bl = 1 << 2, bx = 1 << 3, ch = 1 << 4, cl = 1 << 5, cx = 1 << 6,
    dh = 1 << 7, dl = 1 << 8, dx = 1 << 9, si = 1 << 10, ds = 1 << 11, es = 1 << 12,
    unknown = 1 << 15,  // a call this table does not know: only what it reads is looked at
};

uint16_t dos_reads(const pc::Regs& r) {
    switch (r.ah) {
    case 0x06: return dl;
    case 0x0C: return r.al == 0x06 || r.al == 0x0A ? al | dl | dx | ds : al;  // then an input call
    case 0x0D: case 0x19: return 0;
    case 0x25: return al | ds | dx;
    case 0x30: return al;
    case 0x33: return r.al == 0x01 ? al | dl : al;
    case 0x35: return al;
    case 0x3D: return al | ds | dx;
    case 0x3E: return bx;
    case 0x3F: case 0x40: return bx | cx | ds | dx;
    case 0x42: return al | bx | cx | dx;
    case 0x44: return r.al <= 0x01 ? al | bx : al;
    case 0x45: return bx;
    case 0x47: return dl | ds | si;
    case 0x4C: return al;
    case 0x59: return bx;
    default: return unknown;
    }
}

uint16_t video_reads(const pc::Regs& r) {
    switch (r.ah) {
    case 0x00: return al;
    case 0x01: return ch | cl;
    case 0x02: return bh | dh | dl;
    case 0x03: return bh;
    case 0x05: return al;
    case 0x06: return al | bh | ch | cl | dh | dl;
    case 0x09: return al | bh | bl | cx;
    case 0x0F: return 0;
    case 0x10: return r.al == 0x02 ? al | es | dx : al;
    case 0x11: return r.al == 0x30 ? al | bh | dl : al;  // DL: set to see whether the BIOS answers
    case 0x12: return bl;
    case 0x1A: return al;
    default: return unknown;
    }
}

std::string hex(unsigned value, int digits) {
    std::string s(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) s[size_t(i)] = "0123456789ABCDEF"[value & 0xF];
    return s;
}

}  // namespace

void refuse_registers_not_given(uint8_t vector, const pc::Regs& r) {
    uint16_t reads = vector == 0x21 ? dos_reads(r) : vector == 0x10 ? video_reads(r) : vector == 0x16 ? 0 : unknown;
    const uint8_t mark = pc::register_not_given;
    const uint16_t word_mark = uint16_t(mark * 0x0101);
    struct Check {
        Register which;
        const char* name;
        bool not_given;
    };
    const Check checks[] = {
        {al, "AL", r.al == mark},       {bh, "BH", r.bh == mark},       {bl, "BL", r.bl == mark},
        {bx, "BX", r.bx == word_mark},  {ch, "CH", r.ch == mark},       {cl, "CL", r.cl == mark},
        {cx, "CX", r.cx == word_mark},  {dh, "DH", r.dh == mark},       {dl, "DL", r.dl == mark},
        {dx, "DX", r.dx == word_mark},  {si, "SI", r.si == word_mark},  {ds, "DS", r.ds == word_mark},
        {es, "ES", r.es == word_mark},
    };
    const std::string call = "INT " + hex(vector, 2) + "h AX=" + hex(r.ax, 4) + "h";
    for (const Check& c : checks) {
        if (!(reads & c.which) || !c.not_given) continue;
        throw std::logic_error(call + " reads " + c.name + ", which the call was not given");
    }
    if (reads & unknown) return;
    // Whole registers of which the call reads no part.
    struct Word {
        uint16_t parts;
        const char* name;
        uint16_t value;
    };
    const Word words[] = {
        {bh | bl | bx, "BX", r.bx}, {ch | cl | cx, "CX", r.cx}, {dh | dl | dx, "DX", r.dx}, {si, "SI", r.si},
        {0, "DI", r.di},            {0, "BP", r.bp},            {ds, "DS", r.ds},           {es, "ES", r.es},
    };
    for (const Word& w : words) {
        if ((reads & w.parts) || w.value == word_mark) continue;
        throw std::logic_error(call + " is given " + w.name + ", which it does not read");
    }
}

}  // namespace virt
