#include "patch/usage.h"

#include "platform/services.h"
#include "version.h"

namespace {

// The command tail in the program segment prefix: its length, then its
// bytes, then CR.
constexpr uint16_t tail_length_offset = 0x80;
constexpr uint16_t tail_offset = 0x81;
constexpr uint8_t tail_capacity = 127;

constexpr char usage_head[] = "FILTMEND ";
constexpr char usage_body[] =
    ": changes the file-name pattern *.TXT to *.* in QBASIC.EXE\r\n"
    "(the 194,309-byte file of DOS 6.0) in the current directory.\r\n"
    "\r\n"
    "FILTMEND      warns, asks \"Do you wish to continue\" and only on Y (or y)\r\n"
    "              writes *.* and two zero bytes over the *.TXT at byte 187,504.\r\n"
    "              Save a copy of QBASIC.EXE first.\r\n"
    "FILTMEND /?   shows this text.\r\n"
    "\r\n"
    "Exit codes: 0 patched, declined, or this text; 1 not patched (no *.TXT\r\n"
    "there), an error, Ctrl-C or Ctrl-Break, or DOS older than 2.10.\r\n"
    "Needs a 386 or later and DOS 2.10 or later. MIT licence.\r\n";

// The command tail's bytes as DOS counted them (CR not among them).
struct Tail {
    uint16_t segment = uint16_t(pc::load_segment() - 0x10);
    uint8_t length = pc::far_load8(segment, tail_length_offset);
    uint8_t at(uint8_t i) const { return pc::far_load8(segment, uint16_t(tail_offset + i)); }
};

bool blank(uint8_t c) { return c == ' ' || c == '\t'; }

bool tail_is_usage_switch() {
    Tail tail;
    uint8_t n = tail.length < tail_capacity ? tail.length : tail_capacity;
    uint8_t i = 0;
    while (i < n && blank(tail.at(i))) ++i;
    if (n - i < 2 || tail.at(i) != '/' || tail.at(uint8_t(i + 1)) != '?') return false;
    i = uint8_t(i + 2);
    while (i < n && blank(tail.at(i))) ++i;
    return i == n;
}

// A usage text that standard output refuses has no one else to go to.
void write(const char* text, uint16_t length) { (void)dos_write(1, text, length); }

}  // namespace

void usage_if_asked() {
    if (!tail_is_usage_switch()) return;
    // DOS 1 has no handles: there the program ends silently, as ever. DOS
    // 2.00 to 2.09 would be refused a run, but can show what it needs.
    if (dos_version().major < 2) return;
    write(usage_head, sizeof usage_head - 1);
    write(filtmend_version, sizeof filtmend_version - 1);
    write(usage_body, sizeof usage_body - 1);
    dos_exit(0);
}
