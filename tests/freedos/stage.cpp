/*
 * Turns a scenario into a run on a DOS kernel in QEMU and reads the result back. A caller first
 * asks whether the kernel can stage the scenario, then has a Run filled from it, calls run_program
 * on that Run itself, and hands both Run and Result over for the outcome. The Run must outlive
 * that last step, because the files are read through it.
 */
#include "tests/freedos/stage.h"

#include <algorithm>
#include <map>

#include "tests/freedos/kernel_differences.h"
#include "tests/support/dos_batch.h"
#include "tests/support/staging.h"
#include "tests/support/target_file.h"

namespace freedos {

namespace {


// The hard disk wins over the write-protect fault: a scenario with both gets a plain hard disk.
Disk disk_of(const test::Scenario& s) {
    if (s.disk == "hard-disk") return Disk::hard_disk;
    for (const std::string& f : s.faults)
        if (f == "write-protected-floppy") return Disk::write_protected_floppy;
    return Disk::floppy;
}

bool has(const std::vector<std::string>& v, const char* what) { return std::find(v.begin(), v.end(), what) != v.end(); }

}  // namespace

// The rules shared with the other test stages are asked first, then the kernel's own "staging"
// differences; the first reason found is the one returned.
std::string cannot_stage(const test::Scenario& s, Kernel kernel) {
    if (std::string why = test::cannot_stage(kernel == Kernel::msdos4 ? test::Stage::msdos4 : test::Stage::freedos, s);
        !why.empty())
        return why;
    if (auto d = kernel_difference(kernel, "staging", s)) return std::string(d->name) + ": " + d->reason;
    return "";
}

// Does not ask cannot_stage itself: a fault that matches nothing here is passed over without a
// word.
std::unique_ptr<Run> stage(const test::Scenario& s, Kernel kernel, const std::string& program) {
    auto run = std::make_unique<Run>(disk_of(s), s.current_folder, kernel);
    if (s.display) run->video_mode(s.display->mode, s.display->rows == 50);
    run->watch();
    if (s.hold_at) run->hold_at(*s.hold_at);
    for (const std::string& fault : s.faults)
        if (std::optional<std::string> command = test::criterr_command(fault)) run->command("A:\\" + *command);
    if (has(s.faults, "record-sector-fails")) run->fail_writes_at("QBASIC.EXE", test::pattern_at);
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run->add_folder(f.name);
        else run->add_file(f.name, f.bytes(), f.read_only);
    }
    run->program(s.arguments.empty() ? program : program + " " + s.arguments);
    // FreeDOS's console driver drops a 0000h key word that comes without
    // the BIOS break flag, so a Ctrl-Break as the key for the key wait is
    // pressed on the keyboard once the wait shows. Other keys typed later,
    // a Ctrl-Break among them, go through KEYLATER.
    const bool break_later = !s.keys_later.empty() && s.keys_later.front() == 0x0000;
    if (!break_later) run->keys_later(s.keys_later);
    // KEYS last: the keys it leaves in the buffer wait for the program alone.
    run->keys(s.keys);
    if (s.stdin_bytes) run->standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run->redirect_standard_output();
    if (s.stdin_device) run->standard_input_device(*s.stdin_device);
    if (s.stdout_device) run->standard_output_device(*s.stdout_device);
    if (s.input_left) run->record_input_left();
    for (const test::Step& step : s.steps) {
        switch (step.kind) {
        case test::Step::wait_screen: run->wait_screen(step.text); break;
        case test::Step::wait_held: run->wait_held(); break;
        case test::Step::press: run->press(step.keys); break;
        case test::Step::eject: run->eject(); break;
        }
    }
    // Queued after the scenario's own steps, since steps play in order. Only the first key
    // decides: 0000h, 3920h is pressed whole on the keyboard, while 3920h, 0000h has gone through
    // keys_later above.
    if (break_later) {
        run->wait_screen("Hit any key to return to system");
        run->press(s.keys_later);
    }
    return run;
}

// A folder is asked for before a file. An empty file still counts as a file, as only a missing one
// gives no bytes object.
test::Outcome outcome_of(const Run& run, const Result& r) {
    return test::dos_outcome(r, [&run](const std::string& name) {
        if (run.is_folder(name)) return test::FileSeen{test::FileSeen::folder, {}};
        std::optional<std::vector<uint8_t>> bytes = run.file(name);
        if (!bytes) return test::FileSeen{};
        return test::FileSeen{test::FileSeen::file, *bytes};
    });
}

}  // namespace freedos
