// One run of FILTMEND.COM under DOSBox, headless, in a scratch folder of
// its own that DOSBox mounts as drive C:. The test-only DOS tools stage the
// keyboard and the display before the program and dump the screen just
// before it and after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dumps.h"

#include "tests/support/temp_folder.h"

namespace dosbox {

using Screen = test::ScreenDump;
using DosState = test::StateDump;

struct Result {
    bool finished = false;  // DOSBox ended by itself, not by the time limit
    int exit_code = -1;     // the program's, as the batch file read it
    std::optional<Screen> screen;         // after the program
    std::optional<Screen> screen_before;  // as the program found it
    std::optional<DosState> state, state_before;  // with record_state
    std::string output;  // redirected standard output
    std::optional<std::string> input_left;  // with record_input_left
    std::string log;     // DOSBox's own messages, for failure reports
};

class Run {
public:
    Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void add_file(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only = false);
    void add_folder(const std::string& name);
    void machine(const std::string& name);  // DOSBox's machine=, svga_s3 unless set
    // The display the program starts on, as a scenario's display: names it:
    // the machine for the adapter, then SETMODE for the mode and row count.
    // False when DOSBox has no such display.
    bool display(const std::string& adapter, uint8_t mode, uint8_t rows);
    void dos_version(int major, int minor);
    void keys(const std::vector<uint16_t>& words);        // typed before the program starts
    void keys_later(const std::vector<uint16_t>& words);  // typed once the program waits for keys
    void screen_command(const std::string& line);  // stages the display, before it is recorded
    void command(const std::string& line);         // a batch line between that and the program
    void standard_input(const std::string& bytes);
    void redirect_standard_output();
    void standard_input_device(const std::string& name);   // < NUL
    void standard_output_device(const std::string& name);  // > AUX
    void program(const std::string& command);  // the batch line that starts it, FILTMEND unless set
    void record_state();  // STATE before the commands and after the program
    void record_input_left();  // PENDING after the program: the console input DOS still holds
    const std::filesystem::path& folder() const { return folder_; }  // drive C:

    Result run_program();

    // Any case on drive C:'s root; a path below it (BIN/FILTMEND.COM) as named.
    std::optional<std::vector<uint8_t>> file(const std::string& name) const;
    bool exists(const std::string& name) const;  // a file or folder, any case

private:
    std::string batch() const;
    test::TempFolder temp_{"filtmend-dosbox", "FILTMEND_KEEP_DOSBOX"};
    std::filesystem::path folder_ = temp_.path();
    std::string machine_ = "svga_s3";
    std::string program_ = "FILTMEND";
    std::vector<std::string> screen_commands_, commands_;
    std::optional<std::string> stdin_;
    bool stdout_redirected_ = false;
    std::string stdin_device_, stdout_device_;
    bool read_only_files_ = false;
    bool record_state_ = false;
    bool record_input_left_ = false;
};

// Whether Run::display can stage that display.
bool has_display(const std::string& adapter, uint8_t mode, uint8_t rows);

// Where `make dos` left FILTMEND.COM and the tools.
std::filesystem::path dos_build_dir();

}  // namespace dosbox
