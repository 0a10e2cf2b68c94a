#include "tests/differential/machines.h"

#include <mutex>

#include "platform/bios_data.h"
#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/differential/known_differences.h"
#include "tests/differential/reference.h"
#include "tests/dos/dosbox_run.h"
#if FILTMEND_FREEDOS_BENCH
#include "tests/freedos/qemu_run.h"
#endif
#include "tests/support/dumps.h"
#include "tests/support/stage.h"

namespace differential {

namespace {

constexpr const char* target = "QBASIC.EXE";
constexpr size_t bios_buffer = 15;     // keys typed ahead
constexpr size_t keylater_words = 16;  // what KEYLATER holds

// The program keeps its state in globals: one model run at a time.
std::mutex model_lock;

bool faults_staged_by_criterr(const test::Scenario& s) {
    for (const std::string& f : s.faults)
        if (f != "write-protect-at-write" && f != "not-ready-at-write") return false;
    return true;
}

bool dosbox_display(const test::Display& d) { return dosbox::has_display(d.adapter, d.mode, d.rows); }

// QEMU's VGA, through SETMODE as under DOSBox.
bool freedos_display(const test::Display& d) { return d.adapter == "vga" && dosbox::has_display(d.adapter, d.mode, d.rows); }

const std::pair<const char*, const char*> criterr_faults[] = {
    {"write-protect-at-write", "CRITERR 40 0"}, {"not-ready-at-write", "CRITERR 40 2"}};

}  // namespace

std::string Outcome::row(int r) const { return test::row_text(cells, columns, r); }

const char* machine_name(Machine m) {
    switch (m) {
    case Machine::model: return "model";
    case Machine::dosbox: return "dos";
    case Machine::freedos: return "freedos";
    }
    return "?";
}

bool can_stage(Machine m, const test::Scenario& s) {
    switch (m) {
    case Machine::model:
        return true;
    case Machine::dosbox:
        return s.keys.size() <= bios_buffer && s.keys_later.size() <= keylater_words && faults_staged_by_criterr(s) &&
               s.kernel.empty() && (!s.display || dosbox_display(*s.display)) && !staging_excluded(m, s);
    case Machine::freedos:
#if FILTMEND_FREEDOS_BENCH
        // FreeDOS has its own version and is a kernel already.
        return s.dos_major == 6 && s.dos_minor == 22 && s.keys.size() <= bios_buffer &&
               s.keys_later.size() <= keylater_words && faults_staged_by_criterr(s) &&
               (!s.display || freedos_display(*s.display)) && !staging_excluded(m, s) &&
               dialogue_of(s, true).end != Dialogue::keys_ran_out;  // keys the kernel drops: a wait for ever
#else
        return false;  // the FreeDOS bench is not built here (no QEMU or mtools)
#endif
    }
    return false;
}

Outcome play_model(const test::Scenario& s, bool kernel) {
    std::lock_guard<std::mutex> hold(model_lock);
    Outcome o;
    virt::Machine m;
    test::Scenario staged = s;
    if (kernel) staged.kernel = {"buffers", "breaks"};
    test::stage(m, staged);
    const uint8_t mode_before = m.video_mode();
    const uint16_t shape_before = m.cursor_shape();
    const uint8_t break_before = m.break_flag;
    try {
        o.exit_code = m.run([] { program_entry(); });
        o.finished = true;
    } catch (const virt::KeyboardExhausted&) {
        o.failure = "the program waits for a key that never comes";
        return o;
    }
    o.mode = m.video_mode();
    o.columns = m.columns();
    o.rows = m.rows();
    o.cursor_row = m.cursor_row() + 1;
    o.cursor_col = m.cursor_col() + 1;
    for (int r = 1; r <= o.rows; ++r)
        for (int c = 1; c <= o.columns; ++c) o.cells.push_back(m.cell(r, c));
    o.output = m.stdout_bytes;
    o.unread_keys = m.key_buffer.size() + m.later_keys.size();
    if (m.disk.is_folder(target)) o.file_folder = true;
    else if (auto b = test::file_bytes(m, target)) o.file = *b;
    else o.file_absent = true;
    bool vectors = true;
    for (uint8_t v : {0x00, 0x04, 0x1B, 0x23, 0x24})
        vectors = vectors && m.vector(v).segment == m.dos_vector(v).segment && m.vector(v).offset == m.dos_vector(v).offset;
    o.vectors_back = vectors;
    o.break_flag_back = m.break_flag == break_before && !(m.bda(bios_data::break_flag) & bios_data::break_flag_bit);
    o.mode_back = m.video_mode() == mode_before;
    o.cursor_shape_back = m.cursor_shape() == shape_before;
    return o;
}

namespace {

// What an emulated machine's dumps tell: the screen after the run, and what
// was given back against the state before it.
void from_dumps(Outcome& o, const test::ScreenDump& screen, const test::ScreenDump& before,
                const test::StateDump& state, const test::StateDump& state_before) {
    o.finished = true;
    o.mode = screen.mode;
    o.columns = screen.columns;
    o.rows = screen.rows;
    o.cursor_row = screen.cursor_row;
    o.cursor_col = screen.cursor_col;
    o.cells = screen.cells;
    bool vectors = true;
    for (size_t v = 0; v < 5; ++v) vectors = vectors && state.vectors[v] == state_before.vectors[v];
    o.vectors_back = vectors;
    o.break_flag_back = state.break_checking == state_before.break_checking && !state.bios_break;
    o.mode_back = screen.mode == before.mode && screen.columns == before.columns && screen.rows == before.rows;
    o.cursor_shape_back = screen.cursor_start == before.cursor_start && screen.cursor_end == before.cursor_end;
}

}  // namespace

Outcome play_dosbox(const test::Scenario& s) {
    Outcome o;
    dosbox::Run run;
    for (const std::string& fault : s.faults)
        for (const auto& [name, command] : criterr_faults)
            if (fault == name) run.command(command);
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run.add_folder(f.name);
        else run.add_file(f.name, f.bytes(), f.read_only);
    }
    if (s.display) run.display(s.display->adapter, s.display->mode, s.display->rows);
    run.dos_version(s.dos_major, s.dos_minor);
    run.record_state();
    run.keys(s.keys);
    run.keys_later(s.keys_later);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);

    const dosbox::Result r = run.run_program();
    if (!r.finished || !r.screen || !r.screen_before || !r.state || !r.state_before) {
        o.failure = (r.finished ? "a dump is missing\n" : "DOSBox did not finish in time\n") + r.log;
        return o;
    }
    from_dumps(o, *r.screen, *r.screen_before, *r.state, *r.state_before);
    o.exit_code = r.exit_code;
    o.output = r.output;
    if (auto b = run.file(target)) o.file = *b;
    else if (run.exists(target)) o.file_folder = true;
    else o.file_absent = true;
    return o;
}

#if FILTMEND_FREEDOS_BENCH
Outcome play_freedos(const test::Scenario& s) {
    Outcome o;
    freedos::Run run;  // the files on the floppy in drive B:
    for (const std::string& fault : s.faults)
        for (const auto& [name, command] : criterr_faults)
            if (fault == name) run.command(std::string("A:\\") + command);
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run.add_folder(f.name);
        else run.add_file(f.name, f.bytes(), f.read_only);
    }
    if (s.display) run.video_mode(s.display->mode, s.display->rows == 50);
    // KEYS last: the keys it leaves in the buffer wait for the program alone.
    run.keys_later(s.keys_later);
    run.keys(s.keys);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);

    const freedos::Result r = run.run_program();
    if (!r.finished || !r.screen || !r.screen_before || !r.state || !r.state_before) {
        o.failure = (r.finished ? "a dump is missing\n" : "QEMU did not end through the debug-exit device\n") + r.log;
        return o;
    }
    from_dumps(o, *r.screen, *r.screen_before, *r.state, *r.state_before);
    o.exit_code = r.exit_code;
    o.output = r.output;
    if (auto b = run.file(target)) o.file = *b;
    else if (run.is_folder(target)) o.file_folder = true;
    else o.file_absent = true;
    return o;
}
#else
Outcome play_freedos(const test::Scenario&) {
    Outcome o;
    o.failure = "the FreeDOS bench is not built here";
    return o;
}
#endif

}  // namespace differential
