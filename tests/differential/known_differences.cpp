/*
 * Walks one table twice over for two questions. staging_excluded is asked before a run, so it
 * hands the tests null outcomes and looks at the "staging" entries alone; masked is asked
 * afterwards about one field on which two outcomes disagree. An entry counts when its machine, its
 * field and its test all agree, and the first such entry settles the answer. The test for a fault
 * works out the expected patch through reference.h, without playing anything.
 */
#include "tests/differential/known_differences.h"

#include <string>

#include "tests/differential/reference.h"

namespace differential {

namespace {

constexpr uint16_t ctrl_break_word = 0x0000;

bool keyboard(const test::Scenario& s) { return !s.stdin_bytes && !s.stdin_device; }

bool ctrl_break_at_head(const test::Scenario& s, const Outcome*, const Outcome*) {
    return keyboard(s) && !s.keys.empty() && s.keys.front() == ctrl_break_word;
}

// Compares the low byte, the character, so the scan code does not matter. Redirected input makes
// no exception: the shell takes the key before the program starts.
bool ctrl_c_at_head(const test::Scenario& s, const Outcome*, const Outcome*) {
    return !s.keys.empty() && uint8_t(s.keys.front()) == 0x03;
}

// CRITERR stays armed until the first write: the program's when it writes
// the record, else SCRDUMP's dump of the screen afterwards.
bool fault_without_the_write(const test::Scenario& s, const Outcome*, const Outcome*) {
    if (s.faults.empty()) return false;
    // expected_of counts a file as unwritable as soon as the scenario has a fault, so the question
    // is asked of a copy without faults; else each faulted run would seem to write nothing.
    test::Scenario without = s;
    without.faults.clear();
    // Both dialogues must lead to the write. With 0000h, Y, Enter the plain one ends at the break
    // while the kernel's drops it and answers Y, so the entry applies.
    return !expected_of(without, dialogue_of(without)).patch || !expected_of(without, dialogue_of(without, true)).patch;
}

bool always(const test::Scenario&, const Outcome*, const Outcome*) { return true; }

}  // namespace

const KnownDifference known_differences[] = {
    {"The load segment", "dos freedos msdos4", "load-segment",
     "DOS loads the program where its free memory begins: the report of a fatal error names that segment, "
     "which differs between the machines; it is compared as SSSS",
     always},
    {"DOSBox drops a Ctrl-Break typed ahead", "dos", "staging",
     "DOSBox's device-information call (4400h) on the console, which the program makes at its start, drops a "
     "0000h key word at the head of the keyboard buffer; a real kernel's console driver drops it only at its "
     "break checks (modelled with the kernel's ways), which DOSBox's DOS does not make",
     ctrl_break_at_head},
    {"The shell takes a Ctrl-C typed ahead", "freedos msdos4", "staging",
     "a Ctrl-C at the head of the keyboard buffer before the program starts is seen by the shell's own DOS calls "
     "(BREAK ON): it asks whether to end the batch file and reads its answer from the keys typed for the program",
     ctrl_c_at_head},
    {"CRITERR needs the program's write", "dos freedos msdos4", "staging",
     "the critical error is staged by a resident tool at the first write after it: when the program does not "
     "write the record, the tool takes the write of the dumps made after the program instead",
     fault_without_the_write},
    {"MS-DOS leaves the BIOS break flag alone", "msdos4", "bios-break",
     "MS-DOS 4.00 never reads or clears bit 7 of 40:71h, which the BIOS sets at every Ctrl-Break: a flag left "
     "set is no break pending for its shell (its staging differences are the bench's, tests/freedos)",
     always},
};
const size_t known_difference_count = sizeof known_differences / sizeof known_differences[0];

namespace {

bool names(const KnownDifference& k, Machine m) {
    // The blanks on both sides make whole words match: without them "dos" would be found inside
    // "freedos" and "msdos4".
    return (" " + std::string(k.machines) + " ").find(" " + std::string(machine_name(m)) + " ") != std::string::npos;
}

}  // namespace

bool staging_excluded(Machine m, const test::Scenario& s) {
    for (const KnownDifference& k : known_differences)
        if (names(k, m) && std::string(k.field) == "staging" && k.applies(s, nullptr, nullptr)) return true;
    return false;
}

bool masked(Machine m, const std::string& field, const test::Scenario& s, const Outcome& model, const Outcome& seen) {
    for (const KnownDifference& k : known_differences)
        if (names(k, m) && field == k.field && k.applies(s, &model, &seen)) return true;
    return false;
}

}  // namespace differential
