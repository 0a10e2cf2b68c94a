// What the DOS runners (DOSBox, the QEMU bench) write alike into the batch
// file that plays a run: where the DOS build is, the keyboard's tools, the
// faults that CRITERR stages, DOS's line ends; and the outcome of a run from
// what the batch file left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/support/outcome.h"
#include "tests/support/scenario.h"

namespace test {

// Where `make dos` left FILTMEND.COM and the tools: FILTMEND_DOS_BUILD,
// else the build's own.
std::filesystem::path dos_build_dir(const char* built_with);

// Key words as the tools take them: " 1C0D 1579".
std::string hex_words(const std::vector<uint16_t>& words);

// The batch lines that type keys, with the tools at tool_folder ("" or
// "A:\"): all into the BIOS buffer before the program starts (at most the
// buffer's keys), or one by one once the program waits for keys. "" when
// there are none.
std::string keys_command(const std::string& tool_folder, const std::vector<uint16_t>& words);
std::string keys_later_command(const std::string& tool_folder, const std::vector<uint16_t>& words);

// What the keyboard's tools cannot type of a scenario ("" when they can):
// more keys ahead than the BIOS buffer holds, more later than KEYLATER.
std::string cannot_type(const Scenario& s);

// The CRITERR line that stages a fault (a critical error with DOS's code at
// the program's first write, or read), without the tool's folder; nullopt
// for a fault that CRITERR does not stage.
std::optional<std::string> criterr_command(const std::string& fault);

// The batch file's text with DOS's line ends.
std::string dos_lines(const std::string& text);

// A run's outcome from what the batch file left (a runner's Result: the
// exit code, the screen dumps after and before, the states, the output,
// the console input left, the runner's log); file tells what the run's
// disk holds under a name.
template <class Result>
Outcome dos_outcome(const Result& r, std::function<FileSeen(const std::string& name)> file) {
    Outcome o = outcome_of_dumps(r.exit_code, *r.screen, *r.screen_before, r.state, r.state_before);
    o.output = r.output;
    o.input_left = r.input_left;
    o.file = std::move(file);
    o.log = r.log;
    return o;
}

}  // namespace test
