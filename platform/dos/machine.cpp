// The DOS machine's side of the seam that needs no assembly file of its
// own: far memory through FS, the program's segments, the trap stubs,
// the non-local exit.
#include <stddef.h>

#include "platform/pc.h"

extern "C" {
// traps.S
void dos_divide_error_stub();
void dos_overflow_stub();
void dos_critical_error_stub();
void dos_break_stub();
}

// traps.S fills one by its offsets.
static_assert(offsetof(pc::CriticalError, ah) == 0);
static_assert(offsetof(pc::CriticalError, code) == 1);
static_assert(offsetof(pc::CriticalError, device_attribute) == 2);

namespace {

// The jump buffer of the call_escapable being run.
void** escape_jump;

uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t data_segment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t offset_of(void (*code)()) { return uint16_t(reinterpret_cast<uintptr_t>(code)); }

}  // namespace

uint8_t pc::far_load8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%fs\n\tmovw %w1, %%fs\n\tmovb %%fs:(%2), %0\n\tpopw %%fs"
                 : "=q"(value)
                 : "r"(segment), "r"(uint32_t(offset))
                 : "memory");
    return value;
}

uint16_t pc::far_load16(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("pushw %%fs\n\tmovw %w1, %%fs\n\tmovw %%fs:(%2), %0\n\tpopw %%fs"
                 : "=r"(value)
                 : "r"(segment), "r"(uint32_t(offset))
                 : "memory");
    return value;
}

void pc::far_store8(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("pushw %%fs\n\tmovw %w0, %%fs\n\tmovb %2, %%fs:(%1)\n\tpopw %%fs"
                 :
                 : "r"(segment), "r"(uint32_t(offset)), "q"(value)
                 : "memory");
}

void pc::far_store16(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%fs\n\tmovw %w0, %%fs\n\tmovw %2, %%fs:(%1)\n\tpopw %%fs"
                 :
                 : "r"(segment), "r"(uint32_t(offset)), "r"(value)
                 : "memory");
}

pc::FarPtr pc::far_address(const void* p) {
    return {data_segment(), uint16_t(reinterpret_cast<uintptr_t>(p))};
}

pc::FarPtr pc::trap_stub(Trap trap) {
    switch (trap) {
    case Trap::divide_error: return {code_segment(), offset_of(dos_divide_error_stub)};
    case Trap::overflow: return {code_segment(), offset_of(dos_overflow_stub)};
    case Trap::critical_error: return {code_segment(), offset_of(dos_critical_error_stub)};
    case Trap::ctrl_break: break;
    }
    return {code_segment(), offset_of(dos_break_stub)};
}

// A .COM's code segment is its program segment prefix; the image follows it.
const uint8_t pc::register_not_given = 0;

uint16_t pc::load_segment() { return uint16_t(code_segment() + 0x10); }

void pc::busy_wait(uint16_t rounds, uint16_t count) {
    // The empty asm keeps the count from being optimised away.
    for (uint16_t round = 0; round < rounds; ++round)
        for (uint16_t n = count; n > 0; --n) asm volatile("");
}

// GCC's own setjmp and longjmp: five words, no C library.
bool pc::call_escapable(void (*body)(void*), void* context) {
    void* jump[5];
    if (__builtin_setjmp(jump)) return false;
    escape_jump = jump;
    body(context);
    return true;
}

void pc::escape() { __builtin_longjmp(escape_jump, 1); }
