/*
 * Translates a scenario into calls on a Run, and a finished run back into the outcome that the
 * suite checks. The caller runs the program between stage and outcome_of, and the Run must outlive
 * both, as its folder holds the files looked at.
 */
#include "tests/dosbox/dosbox_stage.h"

#include "tests/support/dos_batch.h"
#include "tests/support/staging.h"

namespace dosbox {

std::string cannot_stage(const test::Scenario& s) { return test::cannot_stage(test::Stage::dosbox, s); }

void stage(Run& run, const test::Scenario& s, const std::string& program) {
    // A fault for which criterr_command has no line throws here.
    for (const std::string& fault : s.faults) run.command(test::criterr_command(fault).value());
    // Kept in the scenario's order, so a folder has to be listed before the files in it.
    for (const test::ScenarioFile& f : s.files) {
        if (f.folder) run.add_folder(f.name);
        else run.add_file(f.name, f.bytes(), f.read_only);
    }
    if (s.display) run.display(s.display->adapter, s.display->mode, s.display->rows);
    run.dos_version(s.dos_major, s.dos_minor);
    run.program(s.arguments.empty() ? program : program + " " + s.arguments);
    run.record_state();
    run.keys(s.keys);
    run.keys_later(s.keys_later);
    if (s.stdin_bytes) run.standard_input(*s.stdin_bytes);
    if (s.stdout_redirected) run.redirect_standard_output();
    if (s.stdin_device) run.standard_input_device(*s.stdin_device);
    if (s.stdout_device) run.standard_output_device(*s.stdout_device);
    if (s.input_left) run.record_input_left();
}

test::Outcome outcome_of(const Run& run, const Result& r) {
    return test::dos_outcome(r, [&run](const std::string& name) {
        // Asked first, because file gives nothing for a folder as well: past this test, no bytes
        // means a folder.
        if (!run.exists(name)) return test::FileSeen{};
        std::optional<std::vector<uint8_t>> bytes = run.file(name);
        if (!bytes) return test::FileSeen{test::FileSeen::folder, {}};
        return test::FileSeen{test::FileSeen::file, *bytes};
    });
}

}  // namespace dosbox
