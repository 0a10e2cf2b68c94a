/*
 * Translates a scenario into calls on a Run, and the finished Result into the outcome that is
 * checked against the scenario. cannot_stage has to be asked first, because stage relies on its
 * answer and does not test the faults or the display again. Both get their fault commands from the
 * same function, so they agree on which faults are known. Once the caller has run the program,
 * outcome_of joins the dumps with a function that reads the run's files on demand.
 */
#include "tests/dosbox/dosbox_stage.h"

#include <map>

namespace dosbox {

namespace {

// Faults staged by CRITERR.COM: a critical error at the first write to the
// program's file, with DOS's error code (critical-at-write names any code,
// critical-at-read does the same at the first read).
const std::map<std::string, std::string> fault_commands = {
    {"write-protect-at-write", "CRITERR 40 0"},
    {"not-ready-at-write", "CRITERR 40 2"},
};

// An empty result means an unknown fault. The code after a prefix is passed on as it stands:
// "critical-at-write 5" gives "CRITERR 40 5".
std::string fault_command(const std::string& fault) {
    if (fault.rfind("critical-at-write ", 0) == 0) return "CRITERR 40 " + fault.substr(18);
    if (fault.rfind("critical-at-read ", 0) == 0) return "CRITERR 3F " + fault.substr(17);
    auto f = fault_commands.find(fault);
    return f == fault_commands.end() ? "" : f->second;
}

}  // namespace

std::string cannot_stage(const test::Scenario& s) {
    for (const std::string& fault : s.faults)
        if (fault_command(fault).empty()) return "no DOSBox staging for fault " + fault;
    if (s.display && !has_display(s.display->adapter, s.display->mode, s.display->rows)) return "DOSBox has no such display";
    return "";
}

void stage(Run& run, const test::Scenario& s, const std::string& program) {
    for (const std::string& fault : s.faults) run.command(fault_command(fault));
    // A folder must be listed before the files in it, since add_file does not create it.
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

// Both screens must be present in the result; the caller makes sure of that first.
test::Outcome outcome_of(const Run& run, const Result& r) {
    test::Outcome o = test::outcome_of_dumps(r.exit_code, *r.screen, *r.screen_before, r.state, r.state_before);
    o.output = r.output;
    o.input_left = r.input_left;
    // The run is held by reference and must outlive the outcome. A name that exists but yields no
    // bytes is a folder.
    o.file = [&run](const std::string& name) {
        if (!run.exists(name)) return test::FileSeen{};
        std::optional<std::vector<uint8_t>> bytes = run.file(name);
        if (!bytes) return test::FileSeen{test::FileSeen::folder, {}};
        return test::FileSeen{test::FileSeen::file, *bytes};
    };
    o.log = r.log;
    return o;
}

}  // namespace dosbox
