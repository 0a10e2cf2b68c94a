/*
 * Plays a scenario on the modelled PC, on DOSBox or on a kernel under QEMU, and gives the result
 * as an Outcome of one shape, so that runs can be compared field by field. can_stage is the
 * question to ask before an emulated run. The model runs the program inside this process and is
 * read directly; the emulators leave dumps, which from_emulated converts. A run that did not
 * finish comes back with finished false and a failure text, the other fields at their defaults.
 */
#include "tests/differential/machines.h"

#include <algorithm>
#include <mutex>

#include "platform/bios_data.h"
#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/differential/known_differences.h"
#include "tests/differential/reference.h"
#include "tests/dosbox/dosbox_stage.h"
#if FILTMEND_FREEDOS_BENCH
#include "tests/freedos/stage.h"
#endif
#include "tests/support/dumps.h"
#include "tests/support/stage.h"

namespace differential {

namespace {

constexpr const char* target = "QBASIC.EXE";

// The program keeps its state in globals: one model run at a time.
std::mutex model_lock;

// The bench presses a Ctrl-Break typed later on the keyboard, with the keys
// after it, at the key wait: only where the dialogue needs none of them.
bool break_later_for_the_key_wait(const test::Scenario& s, bool msdos) {
    if (std::find(s.keys_later.begin(), s.keys_later.end(), 0x0000) == s.keys_later.end()) return true;
    if (s.keys_later.front() != 0x0000) return false;
    // Only the keys typed ahead are tried here. If they run out, the dialogue would still need a
    // later key, and the run is ruled out.
    test::Scenario ahead = s;
    ahead.keys_later.clear();
    return dialogue_of(ahead, true, msdos).end != Dialogue::keys_ran_out;
}

}  // namespace

std::string Outcome::row(int r) const { return test::row_text(cells, columns, r); }

const char* machine_name(Machine m) {
    switch (m) {
    case Machine::model: return "model";
    case Machine::dosbox: return "dos";
    case Machine::freedos: return "freedos";
    case Machine::msdos4: return "msdos4";
    }
    return "?";
}

bool can_stage(Machine m, const test::Scenario& s) {
    switch (m) {
    case Machine::model:
        return true;
    case Machine::dosbox:
        // What DOSBox's staging can stage, as the suite's runner asks it.
        return dosbox::cannot_stage(s).empty() && !staging_excluded(m, s);
    case Machine::freedos:
    case Machine::msdos4:
#if FILTMEND_FREEDOS_BENCH
        // A kernel has its own version and is a kernel already.
        return freedos::cannot_stage(s, m == Machine::msdos4 ? freedos::Kernel::msdos4 : freedos::Kernel::freedos).empty() &&
               !staging_excluded(m, s) && break_later_for_the_key_wait(s, m == Machine::msdos4) &&
               dialogue_of(s, true, m == Machine::msdos4).end != Dialogue::keys_ran_out;  // keys the kernel drops: a wait for ever
#else
        return false;  // the bench of the kernels is not built here (no QEMU or mtools)
#endif
    }
    return false;
}

ModelWays model_ways(Machine m) {
    if (m == Machine::freedos) return ModelWays::kernel;
    if (m == Machine::msdos4) return ModelWays::msdos;
    // The model itself falls here too, beside DOSBox.
    return ModelWays::dosbox;
}

Outcome play_model(const test::Scenario& s, ModelWays ways) {
    // Held until the outcome is read out, not just while the program runs.
    std::lock_guard<std::mutex> hold(model_lock);
    Outcome o;
    virt::Machine m;
    test::Scenario staged = s;
    if (ways == ModelWays::kernel) staged.kernel = {"buffers", "breaks"};
    if (ways == ModelWays::msdos) staged.kernel = {"buffers", "breaks", "msdos"};
    test::stage(m, staged);
    // Taken after the staging, so that what the set-up changed is not put down to the program.
    const uint8_t mode_before = m.video_mode();
    const uint16_t shape_before = m.cursor_shape();
    const uint8_t break_before = m.break_flag;
    try {
        o.exit_code = m.run([] { program_entry(); });
        o.finished = true;
    } catch (const virt::KeyboardExhausted&) {
        // Nothing after the run is read here: exit_code stays -1 and the optional fields stay
        // unset.
        o.failure = "the program waits for a key that never comes";
        return o;
    }
    o.mode = m.video_mode();
    o.columns = m.columns();
    o.rows = m.rows();
    // The model counts the cursor from 0, an Outcome from 1: the top left corner is 1, 1.
    o.cursor_row = m.cursor_row() + 1;
    o.cursor_col = m.cursor_col() + 1;
    for (int r = 1; r <= o.rows; ++r)
        for (int c = 1; c <= o.columns; ++c) o.cells.push_back(m.cell(r, c));
    o.output = m.stdout_bytes;
    // Keys still in the buffer and keys that were yet to be typed both count.
    o.unread_keys = m.key_buffer.size() + m.later_keys.size();
    // Exactly one case holds: a folder, a file or nothing. An empty file leaves both flags false
    // and file empty, so the flags must be asked first.
    if (m.disk.is_folder(target)) o.file_folder = true;
    else if (auto b = test::file_bytes(m, target)) o.file = *b;
    else o.file_absent = true;
    bool vectors = true;
    // The vectors for divide error, overflow, Ctrl-Break, Ctrl-C and critical error. One that
    // differs in segment or offset makes the whole answer false.
    for (uint8_t v : {0x00, 0x04, 0x1B, 0x23, 0x24})
        vectors = vectors && m.vector(v).segment == m.dos_vector(v).segment && m.vector(v).offset == m.dos_vector(v).offset;
    o.vectors_back = vectors;
    o.break_flag_back = m.break_flag == break_before;
    o.bios_break_clear = !(m.bda(bios_data::break_flag) & bios_data::break_flag_bit);
    o.mode_back = m.video_mode() == mode_before;
    o.cursor_shape_back = m.cursor_shape() == shape_before;
    return o;
}

namespace {

// An emulated machine's outcome, as the scenario suites read it, in the
// shape of the model's.
Outcome from_emulated(const test::Outcome& t) {
    // unread_keys is not set and stays 0, so it must not be compared with the model's.
    Outcome o;
    o.finished = true;
    o.exit_code = t.exit_code;
    o.mode = t.mode;
    o.columns = t.columns;
    o.rows = uint8_t(t.rows.size());
    o.cursor_row = t.cursor.first;
    o.cursor_col = t.cursor.second;
    o.cells = t.cells;
    o.output = t.output;
    const test::FileSeen f = t.file(target);
    o.file_absent = f.kind == test::FileSeen::absent;
    o.file_folder = f.kind == test::FileSeen::folder;
    o.file = f.bytes;
    o.vectors_back = t.vectors_back;
    o.break_flag_back = t.break_checking_back;
    o.bios_break_clear = t.bios_break_clear;
    o.mode_back = t.mode_back;
    o.cursor_shape_back = t.cursor_shape_back;
    return o;
}

}  // namespace

Outcome play_dosbox(const test::Scenario& s) {
    dosbox::Run run;
    dosbox::stage(run, s);
    const dosbox::Result r = run.run_program();
    // The dumps from before and after the run are all needed to build the outcome; with one
    // missing, the log goes into the failure text.
    if (!r.finished || !r.screen || !r.screen_before || !r.state || !r.state_before) {
        Outcome o;
        o.failure = (r.finished ? "a dump is missing\n" : "DOSBox did not finish in time\n") + r.log;
        return o;
    }
    return from_emulated(dosbox::outcome_of(run, r));
}

#if FILTMEND_FREEDOS_BENCH
Outcome play_kernel(const test::Scenario& s, Machine m) {
    const std::unique_ptr<freedos::Run> run =
        freedos::stage(s, m == Machine::msdos4 ? freedos::Kernel::msdos4 : freedos::Kernel::freedos);
    const freedos::Result r = run->run_program();
    if (!r.finished || !r.screen || !r.screen_before || !r.state || !r.state_before) {
        Outcome o;
        o.failure = (r.finished ? "a dump is missing\n" : "QEMU did not end through the debug-exit device\n") + r.log;
        return o;
    }
    return from_emulated(freedos::outcome_of(*run, r));
}
#else
Outcome play_kernel(const test::Scenario&, Machine) {
    // can_stage is false for both kernels in this build, so a caller that asks first does not come
    // here.
    Outcome o;
    o.failure = "the bench of the kernels is not built here";
    return o;
}
#endif

}  // namespace differential
