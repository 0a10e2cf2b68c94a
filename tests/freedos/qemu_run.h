// One run of FILTMEND.COM on a real DOS kernel: the boot floppy of FreeDOS
// or of MS-DOS 4.00 in drive A:, booted by QEMU headless, with the program's files on a
// floppy in drive B: or a hard disk C:. The batch file that the boot runs
// stages the keyboard, records the screen and the state of DOS before and
// after the program, and ends the emulator through the debug-exit device
// with the program's exit code. Meanwhile the bench plays steps through
// QEMU's monitor: real keystrokes, the medium taken out, screen pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/freedos/disk_image.h"
#include "tests/support/dumps.h"

namespace freedos {

using Screen = test::ScreenDump;
using DosState = test::StateDump;

struct Result {
    bool finished = false;   // QEMU ended through the debug-exit device
    int exit_code = -1;      // the program's, as the batch file read it
    std::optional<Screen> screen, screen_before;
    std::optional<DosState> state, state_before;
    std::string output;  // redirected standard output
    std::optional<std::string> input_left;  // with record_input_left
    std::string log;     // QEMU's messages and the steps, for failure reports
};

enum class Disk { floppy, write_protected_floppy, hard_disk };

// The kernels of the bench, by their boot floppies; the batch file and the
// tools are the same on both.
enum class Kernel { freedos, msdos4 };
constexpr Kernel kernels[] = {Kernel::freedos, Kernel::msdos4};
const char* kernel_name(Kernel k);  // "freedos", "msdos4": the scenarios' runner names

class Run {
public:
    explicit Run(Disk disk = Disk::floppy, const std::string& current_folder = "", Kernel kernel = Kernel::freedos);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // In the current folder of the data disk.
    void add_file(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only = false);
    void add_folder(const std::string& name);
    void keys(const std::vector<uint16_t>& words);        // typed before the program starts
    void keys_later(const std::vector<uint16_t>& words);  // typed once the program waits for keys
    void command(const std::string& line);                // a batch line just before the program
    void standard_input(const std::string& bytes);
    void redirect_standard_output();
    void standard_input_device(const std::string& name);   // NUL, AUX
    void standard_output_device(const std::string& name);
    void program(const std::string& command);  // the batch line that starts it, A:\FILTMEND unless set
    void hold_at(uint8_t function);  // PAUSEAT: held there until a key is pressed
    // QEMU's VGA in this BIOS video mode, with the 8x8 font for 50 rows.
    void video_mode(uint8_t mode, bool font_8x8);
    void watch();                    // WATCH: breaks and critical errors seen
    void record_input_left();        // PENDING after the program: the console input DOS still holds
    // The floppy's sector that holds this byte of the file refuses every
    // write (QEMU's blkdebug): the controller reports an error.
    void fail_writes_at(const std::string& name, uint32_t byte);

    // Steps played in order while the program runs.
    void wait_screen(const std::string& text);  // shown on the screen, the keyboard buffer empty
    void wait_held();                           // the program held by hold_at
    void press(const std::vector<uint16_t>& words);  // on the keyboard, each once the buffer is empty
    void eject();                                    // the data floppy taken out
    void picture(const std::filesystem::path& ppm);  // the screen as QEMU shows it

    Result run_program();

    // Any case in the current folder; a path below it (BIN/FILTMEND.COM) as named.
    std::optional<std::vector<uint8_t>> file(const std::string& name) const;
    std::optional<std::vector<uint8_t>> boot_file(const std::string& name) const;  // on drive A:
    bool exists(const std::string& name) const;     // a file or folder, any case
    bool is_folder(const std::string& name) const;  // any case

private:
    struct Step {
        enum Kind { wait_screen, wait_held, press, eject, picture } kind;
        std::string text;
        std::vector<uint16_t> keys;
    };
    std::string batch() const;
    std::string path(const std::string& name) const;  // on the data disk
    std::optional<std::string> stored_name(const std::string& name) const;
    std::filesystem::path folder_;
    Disk disk_;
    std::string current_folder_;
    std::optional<DiskImage> boot_, data_;
    std::vector<std::string> screen_commands_, commands_;
    std::vector<Step> steps_;
    std::optional<std::string> stdin_;
    bool stdout_redirected_ = false;
    bool record_input_left_ = false;
    std::string stdin_device_, stdout_device_;
    std::string serial_ = "none";  // QEMU's -serial: none, so AUX fails
    std::optional<std::pair<std::string, uint32_t>> failing_byte_;
    std::string data_drive_file() const;  // the -drive file part, through blkdebug when writes fail
    std::string program_ = "A:\\FILTMEND";
};

// Where `make dos` left FILTMEND.COM and the tools.
std::filesystem::path dos_build_dir();

}  // namespace freedos
