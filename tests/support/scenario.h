// A scenario of the suite in tests/scenarios: the set-up of one whole run
// and what must come out of it. Pure data; every runner reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct ScenarioFile {
    std::string name;
    uint32_t size = 0;
    bool read_only = false;
    bool folder = false;
    std::vector<std::pair<uint32_t, std::string>> puts;  // offset, bytes
    std::vector<uint8_t> bytes() const;                  // fill and puts
    bool operator==(const ScenarioFile&) const = default;
};

struct ExpectedFile {
    std::string name;
    bool unchanged = false;
    bool absent = false;
    bool folder = false;  // still a folder: nothing was made in its place
    uint32_t size = 0;
    std::vector<std::pair<uint32_t, std::string>> changes;
    bool operator==(const ExpectedFile&) const = default;
};

// A step of a run on the FreeDOS bench, played through the emulator while
// the program runs, in order.
struct Step {
    enum Kind { wait_screen, wait_held, press, eject } kind;
    std::string text;             // wait_screen: shown somewhere on the screen
    std::vector<uint16_t> keys;   // press: BIOS key words
    bool operator==(const Step&) const = default;
};

// The display the program starts on: an adapter, a BIOS video mode and
// the row count of a text mode.
struct Display {
    std::string adapter = "vga";  // mda, cga, ega, vga
    uint8_t mode = 3;
    uint8_t rows = 25;
    bool operator==(const Display&) const = default;
};

struct Scenario {
    std::string name;  // the file's name without .scn
    std::string title;
    std::vector<std::string> runners = {"model", "dos", "host"};
    uint8_t dos_major = 6, dos_minor = 22;
    std::string arguments;  // the command line after the program's name
    std::vector<ScenarioFile> files;
    std::vector<uint16_t> keys, keys_later;  // BIOS key words
    // Keys of `keys` (by their index) typed as a character that the PC's set
    // lacks, by its Unicode code point: the native runners type it, the PC
    // gets FDh, the character the line editor refuses from the keyboard.
    std::map<size_t, uint32_t> unicode_keys;
    std::optional<std::string> stdin_bytes;
    bool stdout_redirected = false;
    std::optional<std::string> stdin_device, stdout_device;  // a DOS device: NUL, AUX
    char redirected_drive = 'C';
    std::string device_sends;  // what `AUX silent` sends before it falls silent  // where the files of stdin: and stdout: are
    std::vector<std::string> faults;
    std::vector<std::string> kernel;  // ways of a real kernel: buffers, breaks
    // The FreeDOS bench only (tests/freedos).
    std::string disk = "floppy";   // floppy (B:) or hard-disk (C:)
    std::string current_folder;    // below the root, the files in it
    std::optional<uint8_t> hold_at;  // INT 21h function held until a key comes
    std::vector<Step> steps;
    std::string known_fault;  // why the runners that name it skip it for now
    std::optional<Display> display;

    int exit_code = 0;
    std::optional<std::vector<std::string>> screen;
    std::optional<std::pair<int, int>> cursor;  // row, column from 1
    std::optional<std::string> output;
    std::optional<std::string> input_left;  // console input DOS holds after the run
    std::vector<ExpectedFile> expected_files;
    std::optional<std::pair<uint16_t, uint16_t>> critical;  // AX, DI at INT 24h

    bool runs_on(const std::string& runner) const;
    // The bytes a file must hold afterwards, from its set-up and expectation.
    std::vector<uint8_t> expected_bytes(const ExpectedFile& e) const;
    const ScenarioFile* file(const std::string& name) const;
    bool operator==(const Scenario&) const = default;
};

// Throws std::runtime_error with the line on a malformed scenario.
Scenario parse_scenario(const std::string& name, const std::string& text);
Scenario load_scenario(const std::string& path);
// The scenario's text, which parse_scenario reads back as the same
// scenario (its name is the file's).
std::string scenario_text(const Scenario& s);
std::vector<std::string> scenario_paths(const std::string& folder);
// Of them, those that a runner can stage: cannot_stage says why not ("" when
// it can). A runner registers only these, so that a skip that remains is a
// real one; a scenario that does not load is kept, for its test to fail.
std::vector<std::string> stageable_scenario_paths(const std::string& folder,
                                                  const std::function<std::string(const Scenario&)>& cannot_stage);

// "SSSS" in an expected row or output stands for any four hex digits, or
// for load_segment's exactly where the runner knows it.
bool matches_with_segment(const std::string& expected, const std::string& actual,
                          const std::optional<std::string>& load_segment = std::nullopt);

}  // namespace test
