/*
 * Decides whether a machine can set up a scenario by walking one table of rules. A rule joins a
 * set of machines, a test for something the scenario needs and those machines lack, and the reason
 * to report. cannot_stage gives the reason of the first rule that fits, so the table's order
 * settles which one is told when several apply. The model is in no rule's set and is therefore
 * never refused.
 */
#include "tests/support/staging.h"

#include <algorithm>

#include "tests/support/dos_batch.h"

namespace test {

namespace {

using Machines = unsigned;
// One bit for each machine, so that a rule can name several at once: freedos is 2 and msdos4 is 3,
// which makes kernels 4 | 8 = 12.
constexpr Machines bit(Stage m) { return 1u << unsigned(m); }
constexpr Machines dosbox = bit(Stage::dosbox), kernels = bit(Stage::freedos) | bit(Stage::msdos4),
                   terminal = bit(Stage::terminal), wine = bit(Stage::wine_console), native = terminal | wine;

bool not_6_22(const Scenario& s) { return s.dos_major != 6 || s.dos_minor != 22; }
bool any_display(const Scenario& s) { return s.display.has_value(); }
bool display_dosbox_lacks(const Scenario& s) {
    return s.display && !dosbox_has_display(s.display->adapter, s.display->mode, s.display->rows);
}
// QEMU's display is a VGA.
bool display_qemu_lacks(const Scenario& s) {
    if (!s.display) return false;
    const Display& d = *s.display;
    // 25 rows pass in whatever mode, 50 rows in mode 3 alone: a VGA with 50 rows in mode 1 is
    // refused.
    return d.adapter != "vga" || !(d.rows == 25 || (d.rows == 50 && d.mode == 3));
}
bool arguments(const Scenario& s) { return !s.arguments.empty(); }
bool fault_unless_write_protect(const Scenario& s) {
    // A scenario without faults passes, as any_of over an empty list is false.
    return std::any_of(s.faults.begin(), s.faults.end(), [](const std::string& f) { return f != "write-protect-at-write"; });
}
bool any_fault(const Scenario& s) { return !s.faults.empty(); }
bool fault_without_criterr(const Scenario& s) {
    return std::any_of(s.faults.begin(), s.faults.end(), [](const std::string& f) { return !criterr_command(f); });
}
// The shell reads the batch file through DOS: CRITERR would take its read
// for the program's.
bool failing_read(const Scenario& s) {
    return std::any_of(s.faults.begin(), s.faults.end(), [](const std::string& f) { return f.starts_with("critical-at-read "); });
}
// A write-protected floppy and a failing sector are the real thing there.
bool fault_the_bench_lacks(const Scenario& s) {
    return std::any_of(s.faults.begin(), s.faults.end(), [](const std::string& f) {
        return !criterr_command(f) && f != "write-protected-floppy" && f != "record-sector-fails";
    });
}
bool ctrl_break(const Scenario& s) {
    // The key word 0000h is what a Ctrl-Break puts among the keys.
    auto has = [](const std::vector<uint16_t>& keys) { return std::count(keys.begin(), keys.end(), 0x0000) > 0; };
    return has(s.keys) || has(s.keys_later);
}
// NUL passes as input only; an output device is refused whatever its name.
bool device_but_nul_input(const Scenario& s) { return (s.stdin_device && *s.stdin_device != "NUL") || s.stdout_device; }
bool untypable(const Scenario& s) { return !cannot_type(s).empty(); }
bool kernel_ways(const Scenario& s) { return !s.kernel.empty(); }

struct Rule {
    Machines machines;
    bool (*lacks)(const Scenario&);
    const char* why;
};

// The order counts: for the kernels a failing read stands before the general fault rule, so it
// gets its own reason, and is refused even if criterr_command has a command for it.
const Rule rules[] = {
    {native, not_6_22, "the native programs run on one DOS version"},
    {kernels, not_6_22, "a kernel cannot pretend to be another DOS version"},
    {terminal, any_display, "the terminal is the native program's display"},
    {wine, any_display, "the console is the native program's display"},
    {dosbox, display_dosbox_lacks, "DOSBox has no such display"},
    {kernels, display_qemu_lacks, "QEMU has a VGA only"},
    {terminal, arguments, "the native program's arguments are its own"},
    {terminal, fault_unless_write_protect, "a fault other than a write-protected disk is the modelled PC's"},
    {wine, any_fault, "no faulty disk can be staged under Wine"},
    {dosbox, fault_without_criterr, "no DOSBox staging for the fault"},
    {kernels, failing_read, "no staging on the bench for a failing read"},
    {kernels, fault_the_bench_lacks, "no staging on the bench for the fault"},
    // A terminal has no Ctrl-Break key, and Wine makes a SIGINT Ctrl-C.
    {wine, ctrl_break, "Wine's console has no Ctrl-Break"},
    {native, device_but_nul_input, "no such device for the native program"},
    {dosbox | kernels, untypable, "more keys than the keyboard's tools type"},
    {dosbox, kernel_ways, "DOSBox's DOS has none of a kernel's ways"},
};

}  // namespace

bool dosbox_has_display(const std::string& adapter, uint8_t mode, uint8_t rows) {
    // 43 rows on an EGA, 50 on a VGA: mode 3 with the 8x8 font.
    bool font = (adapter == "ega" && rows == 43) || (adapter == "vga" && rows == 50);
    // Other row counts than 25 need both the adapter's own small font and mode 3: an EGA with 43
    // rows passes in mode 3 and fails in mode 1.
    if (rows != 25 && !(font && mode == 3)) return false;
    if (adapter == "mda") return mode == 7;
    if (adapter == "cga" || adapter == "ega") return mode <= 6;
    // At this point a VGA takes any mode, and an adapter of an unknown name is refused.
    return adapter == "vga";
}

std::string cannot_stage(Stage machine, const Scenario& s) {
    for (const Rule& r : rules)
        if ((r.machines & bit(machine)) && r.lacks(s)) return r.why;
    return "";
}

}  // namespace test
