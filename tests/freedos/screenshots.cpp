// `make screenshots`: pictures of FILTMEND.COM's screen on FreeDOS as QEMU
// shows it (its monitor's screendump, a PPM file), turned into PNG files
// by netpbm's pnmtopng, for the README. The program is held at its exit
// (PAUSEAT 4C) while its last screen is taken, so the batch file that
// follows does not race the picture.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/freedos/qemu_run.h"
#include "tests/support/target_file.h"

namespace fs = std::filesystem;

namespace {

const uint16_t key_y = 0x1559, key_enter = 0x1C0D, key_a = 0x1E61, key_b = 0x3062, key_break = 0x0000,
               key_space = 0x3920;

struct Shot {
    const char* name;
    bool with_pattern;
    std::vector<uint16_t> keys;     // pressed at the prompt
    const char* shown;              // on the screen when the picture is taken
    bool at_exit;                   // taken while the program is held at its exit
    std::vector<uint16_t> then;     // pressed after the picture
};

const Shot shots[] = {
    {"prompt", true, {key_y}, "Do you wish to continue? Y", false, {key_enter}},
    {"success", true, {key_y, key_enter}, "The patch was successful", true, {key_space}},
    {"aborted", false, {key_y, key_enter}, "The effort was aborted", true, {key_space}},
    {"break", true, {key_a, key_b, key_break}, "Hit any key to return to system", false, {key_space}},
};

bool take(const Shot& shot, const fs::path& folder) {
    const fs::path ppm = folder / (std::string(shot.name) + ".ppm");
    const fs::path png = folder / (std::string(shot.name) + ".png");
    fs::remove(ppm);
    freedos::Run run;
    run.add_file("QBASIC.EXE", test::target_file(shot.with_pattern ? test::pattern : ""));
    if (shot.at_exit) run.hold_at(0x4C);
    run.wait_screen("Do you wish to continue?");
    run.press(shot.keys);
    if (shot.at_exit) run.wait_held();
    else run.wait_screen(shot.shown);
    run.picture(ppm);
    run.press(shot.then);
    freedos::Result r = run.run_program();
    if (!r.finished || !fs::exists(ppm)) {
        std::cerr << shot.name << ": no picture\n" << r.log;
        return false;
    }
    std::string convert = "pnmtopng " + freedos::quoted(ppm.string()) + " >" + freedos::quoted(png.string());
    if (std::system(convert.c_str()) != 0) {
        std::cerr << shot.name << ": pnmtopng failed\n";
        return false;
    }
    fs::remove(ppm);
    std::cout << png.string() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: freedos_screenshots FOLDER\n";
        return 2;
    }
    fs::create_directories(argv[1]);
    bool ok = true;
    for (const Shot& shot : shots) ok = take(shot, fs::absolute(argv[1])) && ok;
    return ok ? 0 : 1;
}
