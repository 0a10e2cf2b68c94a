/*
 * Plays one program run in DOSBox by writing a batch file and a configuration into a scratch
 * folder, starting the emulator through the host shell and reading back the files the batch
 * leaves. Files and folders are put on disk at once, while the other settings are only collected
 * until run_program, so they may be made in nearly any order before it. Lines given to
 * screen_command and command run in the order they were added. Nothing comes back from DOSBox
 * directly: exit code, dumps and output all travel as files in that folder.
 */
#include "tests/dosbox/dosbox_run.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/dos_batch.h"
#include "tests/support/staging.h"

namespace fs = std::filesystem;

namespace dosbox {

namespace {

// Emulated time runs at this many instructions per millisecond whatever the
// host's load, so the timer ticks that KEYLATER counts hold.
constexpr int cycles_per_ms = 20000;
// Generous: only a run that hangs takes it.
constexpr int time_limit_seconds = 150;
// The tools' names as the batch file calls them.
const char* const tools[] = {"KEYS", "KEYLATER", "SCRDUMP", "SETMODE", "CURSOR", "CRITERR", "TRAPAT", "STATE", "PENDING"};

// A file that cannot be opened reads as an empty string and does not throw. Binary mode keeps the
// bytes as DOS wrote them.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::string s = read_all(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Host file names may be case-sensitive and DOS names are not, so out.txt must be found as
// OUT.TXT. The length is compared first because std::equal would otherwise read past the end of a
// shorter name.
std::optional<fs::path> find_any_case(const fs::path& folder, const std::string& name) {
    auto same = [&](const std::string& a) {
        return a.size() == name.size() &&
               std::equal(a.begin(), a.end(), name.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
    };
    for (const auto& e : fs::directory_iterator(folder))
        if (same(e.path().filename().string())) return e.path();
    return std::nullopt;
}

// DOSBox's shell opens a redirection even behind a false IF, so the exit
// code is read by jumps, one label per value, each writing EXIT.TXT.
std::string exit_code_lines() {
    std::string s;
    // IF ERRORLEVEL n holds for every code of n or more, so the tests must go downwards: code 3
    // fails 255 to 4 and jumps to E3. Upwards, each code but 0 would stop at E1.
    for (int n = 255; n >= 1; --n) s += "IF ERRORLEVEL " + std::to_string(n) + " GOTO E" + std::to_string(n) + "\n";
    s += "ECHO 0>EXIT.TXT\nGOTO DUMP\n";
    // The GOTO that ends each block keeps it from running on into the next label and overwriting
    // EXIT.TXT with a higher number.
    for (int n = 1; n <= 255; ++n)
        s += ":E" + std::to_string(n) + "\nECHO " + std::to_string(n) + ">EXIT.TXT\nGOTO DUMP\n";
    return s;
}

bool running_as_root() { return geteuid() == 0; }

// The folder is changed by itself first, as the iterator yields only what lies below it. lchown
// changes a symbolic link and not the file it points to.
void give_to(const fs::path& folder, uid_t uid, gid_t gid) {
    if (chown(folder.c_str(), uid, gid) != 0) throw std::runtime_error("chown " + folder.string());
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (lchown(e.path().c_str(), uid, gid) != 0) throw std::runtime_error("chown " + e.path().string());
}

}  // namespace

fs::path dos_build_dir() { return test::dos_build_dir(DOS_BUILD_DIR); }

Run::Run() {
    fs::path build = dos_build_dir();
    fs::copy_file(build / "FILTMEND.COM", folder_ / "FILTMEND.COM");
    for (const char* tool : tools) fs::copy_file(build / "tools" / (std::string(tool) + ".COM"), folder_ / (std::string(tool) + ".COM"));
}

// The bytes go to disk at once, so a folder in the name must have been added before. The write has
// to precede the change of permissions, and the flag is kept for run_program to choose the user
// DOSBox runs as.
void Run::add_file(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only) {
    write_all(folder_ / name, std::string(bytes.begin(), bytes.end()));
    if (read_only) {
        fs::permissions(folder_ / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        read_only_files_ = true;
    }
}

void Run::add_folder(const std::string& name) { fs::create_directory(folder_ / name); }

void Run::machine(const std::string& name) { machine_ = name; }

bool has_display(const std::string& adapter, uint8_t mode, uint8_t rows) { return test::dosbox_has_display(adapter, mode, rows); }

// A refused display leaves the run as it was. The mode is written in hexadecimal and any row count
// but 25 adds an argument: mode 3 with 50 rows becomes SETMODE 3 1, mode 0x13 with 25 rows SETMODE
// 13.
bool Run::display(const std::string& adapter, uint8_t mode, uint8_t rows) {
    if (!has_display(adapter, mode, rows)) return false;
    if (adapter == "mda") {
        machine("hercules");  // starts in mode 7
        return true;
    }
    machine(adapter == "vga" ? "svga_s3" : adapter);
    char setmode[24];
    std::snprintf(setmode, sizeof setmode, rows == 25 ? "SETMODE %X" : "SETMODE %X 1", mode);
    screen_command(setmode);
    return true;
}

// Queued with the ordinary commands, so the version is in force when the program starts but not
// yet for the first dumps.
void Run::dos_version(int major, int minor) {
    command("VER SET " + std::to_string(major) + " " + std::to_string(minor));
}

void Run::keys(const std::vector<uint16_t>& words) {
    if (std::string line = test::keys_command("", words); !line.empty()) command(line);
}

void Run::keys_later(const std::vector<uint16_t>& words) {
    if (std::string line = test::keys_later_command("", words); !line.empty()) command(line);
}

void Run::screen_command(const std::string& line) { screen_commands_.push_back(line); }
void Run::command(const std::string& line) { commands_.push_back(line); }
void Run::standard_input(const std::string& bytes) { stdin_ = bytes; }
void Run::redirect_standard_output() { stdout_redirected_ = true; }
void Run::standard_input_device(const std::string& name) { stdin_device_ = name; }
void Run::standard_output_device(const std::string& name) { stdout_device_ = name; }
void Run::program(const std::string& command) { program_ = command; }
void Run::record_state() { record_state_ = true; }
void Run::record_input_left() { record_input_left_ = true; }

// The exit code is read straight after the program, since a tool run in between could replace it.
// Each path through those jumps ends at DUMP, so the closing dumps are taken whatever the code.
std::string Run::batch() const {
    // The display is recorded before the resident tools go in: CRITERR and
    // TRAPAT would take SCRDUMP's own write for the program's.
    std::string s = "@ECHO OFF\nCLS\n";
    for (const std::string& c : screen_commands_) s += c + "\n";
    s += "SCRDUMP BEFORE.DMP\n";
    // Before the resident tools too: CRITERR would take its write.
    if (record_state_) s += "STATE BEFORE.STA\n";
    for (const std::string& c : commands_) s += c + "\n";
    s += program_;
    // Tests that input was given, not that it has bytes: empty input still redirects from an empty
    // IN.TXT and the program meets end of file at once.
    if (stdin_) s += " <IN.TXT";
    if (stdout_redirected_) s += " >OUT.TXT";
    if (!stdin_device_.empty()) s += " <" + stdin_device_;
    if (!stdout_device_.empty()) s += " >" + stdout_device_;
    s += "\n" + exit_code_lines() + ":DUMP\n" + (record_input_left_ ? "PENDING LEFT.DAT\n" : "") +
         (record_state_ ? "STATE AFTER.STA\n" : "") + "SCRDUMP SCREEN.DMP\nEXIT\n";
    return test::dos_lines(s);
}

Result Run::run_program() {
    if (stdin_) write_all(folder_ / "IN.TXT", *stdin_);
    write_all(folder_ / "RUN.BAT", batch());
    write_all(folder_ / "dosbox.conf",
              "[sdl]\nfullscreen=false\noutput=surface\n"
              "[dosbox]\nmachine=" + machine_ + "\nmemsize=4\n"
              "[cpu]\ncore=normal\ncputype=386\ncycles=fixed " + std::to_string(cycles_per_ms) + "\n"
              "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
              "[autoexec]\nmount c \"" + folder_.string() + "\"\nc:\nRUN.BAT\nexit\n");

    // As root DOSBox can write a read-only file, so read-only cases run as
    // an ordinary user; its HOME (DOSBox's own settings) is the folder.
    std::string user;
    // Ownership changes only after the batch, the input and the configuration are written, so that
    // they pass to the new user too. The folder must be that user's as well, or DOSBox could not
    // create the dumps in it.
    if (read_only_files_ && running_as_root()) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) throw std::runtime_error("no user nobody");
        give_to(folder_, nobody->pw_uid, nobody->pw_gid);
        user = "runuser -u nobody -- ";
    }
    std::string dir = folder_.string();
    // The dummy SDL drivers let it run without a display or sound device. At the limit timeout
    // ends DOSBox and returns 124.
    std::string command = "cd '" + dir + "' && " + user + "env HOME='" + dir +
                          "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " + std::to_string(time_limit_seconds) +
                          " dosbox -conf '" + dir + "/dosbox.conf' >'" + dir + "/dosbox.log' 2>&1";
    int status = std::system(command.c_str());

    Result r;
    // Any status but 0 counts as unfinished, the time limit included. The files are still
    // collected, so a failure report has the log.
    r.finished = status == 0;
    r.log = read_all(folder_ / "dosbox.log");
    // A file the batch never wrote leaves its field at the default: exit_code stays -1, which no
    // program can return here, and the dumps stay empty optionals.
    if (auto p = find_any_case(folder_, "EXIT.TXT")) r.exit_code = std::atoi(read_all(*p).c_str());
    if (auto p = find_any_case(folder_, "SCREEN.DMP")) r.screen = test::parse_screen_dump(bytes_of(*p));
    if (auto p = find_any_case(folder_, "BEFORE.DMP")) r.screen_before = test::parse_screen_dump(bytes_of(*p));
    if (auto p = find_any_case(folder_, "OUT.TXT")) r.output = read_all(*p);
    if (auto p = find_any_case(folder_, "LEFT.DAT")) r.input_left = read_all(*p);
    if (auto p = find_any_case(folder_, "BEFORE.STA")) r.state_before = test::parse_state_dump(bytes_of(*p));
    if (auto p = find_any_case(folder_, "AFTER.STA")) r.state = test::parse_state_dump(bytes_of(*p));
    return r;
}

// Gives nothing both for a missing name and for a folder; exists tells the two apart. A name with
// a slash skips the search, which covers only the root, and must match the host's spelling.
std::optional<std::vector<uint8_t>> Run::file(const std::string& name) const {
    if (name.find('/') != std::string::npos) {
        if (!fs::is_regular_file(folder_ / name)) return std::nullopt;
        return bytes_of(folder_ / name);
    }
    auto p = find_any_case(folder_, name);
    if (!p || fs::is_directory(*p)) return std::nullopt;
    return bytes_of(*p);
}

bool Run::exists(const std::string& name) const { return find_any_case(folder_, name).has_value(); }

}  // namespace dosbox
