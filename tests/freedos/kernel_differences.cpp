/*
 * Holds a fixed table of known ways in which the kernels differ and looks up the entry that
 * excuses one check for one scenario. A lookup matches the kernel, the name of the check and then
 * the entry's predicate, which reads only the scenario. The caller gets a pointer into the table,
 * or null when the check is to be made as usual.
 */
#include "tests/freedos/kernel_differences.h"

#include <algorithm>

namespace freedos {

namespace {

bool always(const test::Scenario&) { return true; }
bool on_hard_disk(const test::Scenario& s) { return s.disk == "hard-disk"; }
bool output_on_aux(const test::Scenario& s) { return s.stdout_device == "AUX"; }

// The break must be pressed as a step, while the program runs: the word 0000h stands for
// Ctrl-Break. Keys typed ahead in s.keys do not count here.
bool break_on_silent_aux(const test::Scenario& s) {
    if (s.stdin_device != "AUX silent") return false;
    for (const test::Step& step : s.steps)
        if (step.kind == test::Step::press && std::count(step.keys.begin(), step.keys.end(), 0x0000)) return true;
    return false;
}

// A Ctrl-Break word typed ahead behind another key: FreeDOS's break check
// at the beep drops it, MS-DOS makes none there; a scenario of the model
// with FreeDOS's ways expects the one.
bool ctrl_break_word_behind_a_key(const test::Scenario& s) {
    // The size test comes first because the search starts at the second key. Keys 1C0Dh 0000h
    // match, 0000h alone does not, and input from a file or device rules the scenario out.
    return !s.stdin_bytes && !s.stdin_device && s.keys.size() > 1 &&
           std::find(s.keys.begin() + 1, s.keys.end(), 0x0000) != s.keys.end() &&
           std::count(s.kernel.begin(), s.kernel.end(), "breaks") && !std::count(s.kernel.begin(), s.kernel.end(), "msdos");
}

// A new entry needs a check name that some caller asks for, since an unknown one would simply not
// match. The predicate should be as narrow as the reason, for it switches a check off.
const KernelDifference differences[] = {
    {"MS-DOS 4.00 does not read the bench's hard disk", Kernel::msdos4, "staging",
     "on the FAT16 partition that mtools makes, MS-DOS 4.00 finds the boot sector (DIR shows its serial number) "
     "but an empty root folder, so the program's folder is not there",
     on_hard_disk},
    {"AUX without a serial port takes output on MS-DOS 4.00", Kernel::msdos4, "staging",
     "with QEMU's -serial none, MS-DOS 4.00's AUX takes every byte written without a critical error (a read "
     "still fails), so there is no failing output device to stage",
     output_on_aux},
    {"MS-DOS 4.00's AUX read gives a byte at a Ctrl-Break", Kernel::msdos4, "staging",
     "a Ctrl-Break pressed while a read waits on a silent serial line ends the read with a byte FEh, which the "
     "line editor echoes before the break it reports",
     break_on_silent_aux},
    {"MS-DOS makes no break check at a beep", Kernel::msdos4, "staging",
     "MS-DOS 4.00's direct console output (06h), which writes the beep, makes no break check, so it does not "
     "drop a 0000h word put in the buffer without the BIOS's break flag (KEYS, INT 16h 05h), as FreeDOS's "
     "does: the line editor reads the word as its Break (msdos-ctrl-break-word-read.scn)",
     ctrl_break_word_behind_a_key},
    {"The critical error at a floppy taken out", Kernel::msdos4, "critical",
     "MS-DOS 4.00 meets the missing floppy at the get-current-directory call (47h) before the open, with "
     "AX=1A01h (FAT area, no ignore allowed) and DI=000Ch; FreeDOS at the open with AX=3801h; the report is "
     "the same",
     always},
    {"MS-DOS leaves the BIOS break flag alone", Kernel::msdos4, "break-flag",
     "MS-DOS 4.00 never reads or clears bit 7 of 40:71h, which the BIOS sets at every Ctrl-Break: a flag left "
     "set is no break pending for its shell",
     always},
};

}  // namespace

const KernelDifference* kernel_difference(Kernel k, const std::string& check, const test::Scenario& s) {
    // The first match wins, so the order matters where two entries share a kernel and a check. The
    // table is static, so the pointer stays valid.
    for (const KernelDifference& d : differences)
        if (d.kernel == k && check == d.check && d.applies(s)) return &d;
    return nullptr;
}

}  // namespace freedos
