// The one seam between the program and the machine it runs on.
//
// Everything the program needs of a PC goes through here: software
// interrupts with their registers, far memory (screen memory, the BIOS data
// area), the addresses of the program's own interrupt handlers, and the
// segment the program was loaded at. Each build links exactly one machine:
// platform/dos (the real PC), platform/virtual (the modelled PC of the tests)
// or platform/host (the modelled PC with a terminal and a folder plugged in,
// on the parts in platform/native that the native programs share).
#pragma once

#include <stdint.h>

namespace pc {

// Registers in and out of a software interrupt, 16-bit real-mode view. AL
// is AX's low byte on every machine: the byte halves lie in the order in
// which the machine keeps a word's bytes.
struct Regs {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
#elif __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    union { uint16_t ax; struct { uint8_t ah, al; }; };
    union { uint16_t bx; struct { uint8_t bh, bl; }; };
    union { uint16_t cx; struct { uint8_t ch, cl; }; };
    union { uint16_t dx; struct { uint8_t dh, dl; }; };
#else
#error "a register's byte halves need a machine that keeps a word's bytes low first or high first"
#endif
    uint16_t si, di, bp, ds, es;
    uint16_t flags;
};
static_assert(sizeof(Regs) == 20, "Regs is read by the interrupt routine by offset");

// What each register that a call is not given holds, in both byte halves:
// 0 on the real PC; on the modelled PC a mark, by which it refuses a call
// that reads a register it was not given.
extern const uint8_t register_not_given;

constexpr uint16_t carry_flag = 0x0001;
constexpr uint16_t zero_flag = 0x0040;

// Runs INT vector with regs loaded; regs holds the registers afterwards.
// C names: the DOS machine's assembly defines it.
extern "C" void intcall(uint8_t vector, Regs& regs);

// Far memory: screen memory at B800h/B000h and the BIOS data area at 0040h.
uint8_t far_load8(uint16_t segment, uint16_t offset);
uint16_t far_load16(uint16_t segment, uint16_t offset);
void far_store8(uint16_t segment, uint16_t offset, uint8_t value);
void far_store16(uint16_t segment, uint16_t offset, uint16_t value);

struct FarPtr {
    uint16_t segment;
    uint16_t offset;
};

// A buffer of the program as DOS and the BIOS take it (DS:DX, ES:DX, ...).
// On the modelled machines the address holds for the next intcall only.
FarPtr far_address(const void* p);

// The program's own interrupt handlers, to hand to DOS with function 25h.
enum class Trap : uint8_t { divide_error, overflow, critical_error, ctrl_break };
FarPtr trap_stub(Trap trap);

// The segment at which the program's image was loaded (PSP + 10h).
uint16_t load_segment();

// The one non-local exit: call_escapable runs body(context) and gives true
// when it returns, false when escape() ended it from anywhere inside, at
// once. The frames left behind hold nothing to give back.
bool call_escapable(void (*body)(void*), void* context);
[[noreturn]] void escape();

// A busy wait: `rounds` rounds, each counting from `count` down to 0. How
// long it lasts is the processor's business.
void busy_wait(uint16_t rounds, uint16_t count);

// ---- Implemented above the seam, entered by the machine's trap stubs ----
// They have C names, which the DOS machine's assembly calls.

// What DOS hands a critical-error handler (AH, DI, and the attribute word
// of the device header at BP:SI).
struct CriticalError {
    uint8_t ah;
    uint8_t code;  // low byte of DI
    uint16_t device_attribute;
};

// A critical error that the program does not take: DOS is answered at once
// with what this gives (0 ignore, 3 fail), and no_answer when the program
// takes it. Ignore while the program has DOS reset its disks from inside
// its own critical-error handling, and while it closes its files after a
// report; fail (ignore before DOS 3) while it
// writes its last words (the fatal report, "*Break*", the key wait), so
// that a failing standard output cannot raise again inside the report.
constexpr uint8_t no_answer = 0xFF;
extern "C" uint8_t critical_error_answer();

// A critical error outside that nested case. The machine has already
// abandoned the interrupted DOS call; this never returns.
extern "C" [[noreturn]] void critical_error(const CriticalError& error);

// A break that DOS reports through INT 23h (its console saw Ctrl-C or
// Ctrl-Break). False: DOS carries on with the call it was in. True: the
// machine abandons that call and enters take_break, which never returns.
extern "C" bool break_wanted();
extern "C" [[noreturn]] void take_break();

// Divide error (INT 0) and overflow (INT 4); neither returns.
extern "C" [[noreturn]] void processor_trap(Trap trap);

}  // namespace pc
