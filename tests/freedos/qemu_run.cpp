/*
 * Runs a DOS program inside QEMU and collects what it leaves behind. The set-up calls only gather
 * files, batch lines and monitor steps; run_program turns the lines into AUTOEXEC.BAT on a private
 * copy of the boot floppy, starts QEMU, plays the steps through the monitor while the guest runs,
 * and waits for the end. The guest writes its records to the boot floppy and works on a second
 * drive, so the two do not mix. Set-up therefore has to come before run_program, and looks at the
 * resulting files after it.
 */
#include "tests/freedos/qemu_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/dos_batch.h"
#include "tests/freedos/monitor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace freedos {

namespace {

// Generous: a run waits for what it must see; only a failing one takes this.
constexpr int time_limit_seconds = 150;
// Counted anew for each wait, so a press of several keys may take several times this.
constexpr int step_limit_seconds = 60;
// QUIT can pass 0 to 127 through the debug-exit device.
constexpr int highest_exit_code = 127;
// The constructor copies these to the root of the boot floppy, which is why the batch lines call
// them as A:\NAME.
const char* const tools[] = {"KEYS", "KEYLATER", "SCRDUMP", "SETMODE", "CRITERR", "TRAPAT",
                             "QUIT", "STATE", "PAUSEAT", "WATCH", "PENDING", "KPROBE"};
constexpr uint32_t video_mode_byte = 0x449;
// The BIOS keeps its keyboard buffer's two pointers here; when they are equal, no key is waiting.
constexpr uint32_t keyboard_head = 0x41A;  // head, tail: words
constexpr uint32_t pauseat_flag = 0x4F0;
constexpr uint32_t latest_dos_call = 0x4FF;  // WATCH
constexpr uint8_t key_wait_call = 0x0C;      // empties the buffer, then reads
const std::string key_wait_text = "Hit any key to return to system";

// Page 0 of the text screen, 80 x 25 cells: at B000h in mode 7, else B800h.
std::vector<uint8_t> text_cells(Monitor& m) {
    // With the monitor gone both reads come back empty, so callers get no cells and find no text.
    // Otherwise it is 4000 bytes, a character and its attribute for each cell.
    std::vector<uint8_t> mode = m.memory(video_mode_byte, 1);
    return m.memory(!mode.empty() && mode[0] == 7 ? 0xB0000 : 0xB8000, 80 * 25 * 2);
}

// QEMU's names for the keys the scenarios type.
std::string key_name(uint16_t word) {
    // A word holds the scan code in its high byte and the character in its low one, as the BIOS
    // returns keys. The whole word is looked up first, because keys such as the arrows have 0 for
    // a character.
    static const std::map<uint16_t, std::string> named = {
        {0x0000, "ctrl-pause"}, {0x2E03, "ctrl-c"}, {0x1C0D, "ret"},    {0x011B, "esc"},   {0x0E08, "backspace"},
        {0x0F09, "tab"},        {0x5300, "delete"}, {0x5200, "insert"}, {0x4700, "home"},  {0x4F00, "end"},
        {0x4B00, "left"},       {0x4D00, "right"},  {0x4800, "up"},     {0x5000, "down"},  {0x3B00, "f1"},
        {0x3920, "spc"},
    };
    // The shifted names follow the US keyboard layout, where the asterisk is on the 8 key.
    static const std::map<char, std::string> punctuation = {
        {',', "comma"}, {'.', "dot"}, {'*', "shift-8"}, {'"', "shift-apostrophe"}};
    if (auto it = named.find(word); it != named.end()) return it->second;
    // From here the character alone decides: 0x1E61 gives "a" and 0x1E41 gives "shift-a".
    char c = char(word & 0xFF);
    if (c >= 'a' && c <= 'z') return std::string(1, c);
    if (c >= 'A' && c <= 'Z') return "shift-" + std::string(1, char(c - 'A' + 'a'));
    if (c >= '0' && c <= '9') return std::string(1, c);
    if (auto it = punctuation.find(c); it != punctuation.end()) return it->second;
    throw std::runtime_error("no key for the word " + test::hex_words({word}));
}

// Takes names as equal whatever their case, as DOS does.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// Plays the steps through the monitor; the log says where one stopped.
class StepPlayer {
public:
    // Keeps references only, so the monitor and the log must outlive the player.
    StepPlayer(Monitor& m, std::string& log) : m_(m), log_(log) {}

    bool keyboard_empty() {
        std::vector<uint8_t> b = m_.memory(keyboard_head, 4);
        // A short read counts as not empty, so that a lost answer is never taken for a key that
        // was read.
        return b.size() == 4 && b[0] == b[2] && b[1] == b[3];
    }
    bool screen_shows(const std::string& text) {
        std::vector<uint8_t> cells = text_cells(m_);
        std::string chars;
        for (size_t i = 0; i < cells.size(); i += 2) chars += char(cells[i]);
        // Each row is searched by itself: text that wraps onto the next row is not found.
        for (size_t row = 0; row + 80 <= chars.size(); row += 80)
            if (chars.substr(row, 80).find(text) != std::string::npos) return true;
        return false;
    }
    // Polls done every 20 ms and gives up at once when the monitor is gone, since nothing can
    // change any more. The log names what was waited for, and a false result ends the playing of
    // steps.
    template <class Done>
    bool wait_for(const std::string& what, Done done) {
        const auto limit = Clock::now() + std::chrono::seconds(step_limit_seconds);
        while (Clock::now() < limit) {
            if (!m_.connected()) break;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        log_ += "step: gave up waiting for " + what + "\n";
        return false;
    }
    bool wait_screen(const std::string& text) {
        // The text alone could be there while earlier keys still wait in the buffer; asking for
        // both lets the next step start with those keys taken.
        return wait_for("\"" + text + "\" on the screen", [&] { return screen_shows(text) && keyboard_empty(); });
    }
    bool wait_held() {
        return wait_for("the program to be held", [&] {
            std::vector<uint8_t> b = m_.memory(pauseat_flag, 1);
            return b.size() == 1 && b[0] == 1;
        });
    }
    bool in_key_wait() {
        std::vector<uint8_t> b = m_.memory(latest_dos_call, 1);
        return b.size() == 1 && b[0] == key_wait_call;
    }
    // The key wait empties the keyboard buffer before it reads: a key for it
    // is pressed only once the program is inside that call.
    bool press(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) {
            // Keys go one at a time, each only after the one before has left the buffer. Nothing
            // waits for the last key to be read, so a later step has to wait for its effect.
            if (!wait_for("an empty keyboard buffer", [&] { return keyboard_empty(); })) return false;
            if (screen_shows(key_wait_text) && !wait_for("the key wait", [&] { return in_key_wait(); })) return false;
            m_.command("sendkey " + key_name(w));
            log_ += "step: pressed " + key_name(w) + "\n";
            last_key_ = w;
        }
        return true;
    }
    // Should a key still be emptied away as the wait starts, the last one
    // is pressed again while the program stays in the wait, the buffer
    // empty, as KEYLATER does.
    void press_again_at_key_wait() {
        // The main loop calls this about ten times a second; next_repeat_ holds the looks at guest
        // memory to one a second.
        if (!last_key_ || repeats_ == 0 || Clock::now() < next_repeat_) return;
        next_repeat_ = Clock::now() + std::chrono::seconds(1);
        // All of these must hold, or the extra key could land in the buffer for some later read of
        // the program.
        if (Clock::now() < first_repeat_ || !in_key_wait() || !keyboard_empty() || !screen_shows(key_wait_text)) return;
        --repeats_;
        m_.command("sendkey " + key_name(*last_key_));
        log_ += "step: pressed " + key_name(*last_key_) + " again at the key wait\n";
    }
    // Called once the steps are played, so that the last key has a full second to be read before
    // it is pressed again.
    void start_repeats() { first_repeat_ = next_repeat_ = Clock::now() + std::chrono::seconds(1); }
    bool picture(const fs::path& ppm) {
        // The monitor's answer is not looked at; the step succeeds if the file is there.
        m_.command("screendump " + ppm.string());
        return fs::exists(ppm);
    }

private:
    Monitor& m_;
    std::string& log_;
    std::optional<uint16_t> last_key_;
    // Bounds the repeats, so a wait that no key ends still runs into the time limit.
    int repeats_ = 20;
    Clock::time_point first_repeat_, next_repeat_;
};

// FreeCOM asks "Terminate batch file", MS-DOS's COMMAND.COM "Terminate batch job".
const std::string terminate_question = "Terminate batch ";

// How many rows of page 0 hold `text`.
size_t count_rows(Monitor& m, const std::string& text) {
    std::vector<uint8_t> cells = text_cells(m);
    size_t n = 0;
    // Only full rows of 160 bytes are taken, so an empty answer counts as no rows.
    for (size_t row = 0; row * 160 + 160 <= cells.size(); ++row) {
        std::string line;
        for (size_t c = 0; c < 80; ++c) line += char(cells[row * 160 + c * 2]);
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}

// The rows of page 0 that are not blank, for failure reports.
std::string screen_text(Monitor& m) {
    std::vector<uint8_t> cells = text_cells(m);
    std::string out;
    for (size_t row = 0; row * 160 + 160 <= cells.size(); ++row) {
        std::string line;
        for (size_t c = 0; c < 80; ++c) line += char(cells[row * 160 + c * 2]);
        // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole line is
        // erased and the row is left out.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) out += std::to_string(row + 1) + "|" + line + "\n";
    }
    return out;
}

// An environment variable replaces the image path set at build time. Either way the file must be
// gzip-compressed, since the constructor unpacks it.
fs::path boot_image_source(Kernel kernel) {
    if (kernel == Kernel::msdos4) {
        if (const char* p = std::getenv("FILTMEND_MSDOS4_IMAGE")) return p;
        return MSDOS4_BOOT_IMAGE;
    }
    if (const char* p = std::getenv("FILTMEND_FREEDOS_IMAGE")) return p;
    return FREEDOS_BOOT_IMAGE;
}

}  // namespace

const char* kernel_name(Kernel k) { return k == Kernel::msdos4 ? "msdos4" : "freedos"; }

fs::path dos_build_dir() { return test::dos_build_dir(DOS_BUILD_DIR); }

Run::Run(Disk disk, const std::string& current_folder, Kernel kernel) : disk_(disk), current_folder_(current_folder) {
    ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::string pattern = (fs::temp_directory_path() / "filtmend-freedos-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in pattern, so the name is taken from
    // there afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;

    // Every run unpacks its own copy, because the guest writes its records to this floppy.
    shell("gzip -dc " + quoted(boot_image_source(kernel).string()) + " >" + quoted((folder_ / "boot.img").string()));
    boot_ = DiskImage::existing_floppy(folder_ / "boot.img");
    fs::path build = dos_build_dir();
    std::string files = quoted((build / "FILTMEND.COM").string());
    for (const char* tool : tools) files += " " + quoted((build / "tools" / (std::string(tool) + ".COM")).string());
    shell("mcopy -i " + quoted(boot_->file().string()) + " " + files + " ::/");

    // A write-protected floppy is made like a plain one here, so add_file can still fill it; the
    // protection comes only with QEMU's drive option.
    data_ = disk == Disk::hard_disk ? DiskImage::hard_disk(folder_ / "data.img") : DiskImage::floppy(folder_ / "data.img");
    if (!current_folder_.empty()) data_->make_folder(current_folder_);
}

Run::~Run() {
    // Setting this variable keeps the folder with its images, batch file and logs for a look after
    // the run.
    if (std::getenv("FILTMEND_KEEP_FREEDOS")) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// With the current folder SUB, A.TXT becomes SUB\A.TXT; with none, the name stands for the root.
std::string Run::path(const std::string& name) const {
    return current_folder_.empty() ? name : current_folder_ + "\\" + name;
}

void Run::add_file(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only) {
    data_->put(path(name), bytes, read_only);
}

void Run::add_folder(const std::string& name) { data_->make_folder(path(name)); }

void Run::keys(const std::vector<uint16_t>& words) {
    // An empty line means there is nothing to type, so no command is added. Otherwise the keys
    // take their place among the other commands, in the order of the calls.
    if (std::string line = test::keys_command("A:\\", words); !line.empty()) command(line);
}

void Run::keys_later(const std::vector<uint16_t>& words) {
    if (std::string line = test::keys_later_command("A:\\", words); !line.empty()) command(line);
}

void Run::command(const std::string& line) { commands_.push_back(line); }
void Run::standard_input(const std::string& bytes) { stdin_ = bytes; }
void Run::redirect_standard_output() { stdout_redirected_ = true; }
// "AUX silent": AUX on a serial line that is there but never sends.
void Run::standard_input_device(const std::string& name) {
    // "AUX silent" leaves "AUX" for the redirection; a name without a space is kept whole.
    stdin_device_ = name.substr(0, name.find(' '));
    if (name.ends_with(" silent")) serial_ = "null";
}
void Run::standard_output_device(const std::string& name) { stdout_device_ = name; }
void Run::program(const std::string& command) { program_ = command; }

void Run::hold_at(uint8_t function) {
    char buf[24];
    // Two hexadecimal digits: function 0x3D gives "A:\PAUSEAT 3D".
    std::snprintf(buf, sizeof buf, "A:\\PAUSEAT %02X", function);
    command(buf);
}

// The press step looks at the byte tied to WATCH when the key wait's text is on the screen, so a
// run that answers that wait needs this.
void Run::watch() { command("A:\\WATCH"); }
void Run::record_input_left() { record_input_left_ = true; }

void Run::video_mode(uint8_t mode, bool font_8x8) {
    char buf[24];
    std::snprintf(buf, sizeof buf, font_8x8 ? "A:\\SETMODE %X 1" : "A:\\SETMODE %X", mode);
    // Kept apart from the other commands, because the batch runs these before it takes the first
    // screen dump.
    screen_commands_.push_back(buf);
}

// Steps are only stored here; run_program plays them in this order once QEMU's monitor answers.
void Run::wait_screen(const std::string& text) { steps_.push_back({Step::wait_screen, text, {}}); }
void Run::wait_held() { steps_.push_back({Step::wait_held, {}, {}}); }
void Run::press(const std::vector<uint16_t>& words) { steps_.push_back({Step::press, {}, words}); }
void Run::eject() { steps_.push_back({Step::eject, {}, {}}); }
// Made absolute now, so that the place does not depend on the working folder at the time the step
// is played.
void Run::picture(const fs::path& ppm) { steps_.push_back({Step::picture, fs::absolute(ppm).string(), {}}); }

std::string Run::batch() const {
    // The program's results go to drive A:, so that the data disk holds only
    // what the program made of it.
    std::string s = "@ECHO OFF\nCLS\nBREAK ON\n";
    s += disk_ == Disk::hard_disk ? "C:\n" : "B:\n";
    if (!current_folder_.empty()) s += "CD \\" + current_folder_ + "\n";
    // The mode has to be set before the dump below, so that the screens before and after the
    // program can be compared in the same mode.
    for (const std::string& c : screen_commands_) s += c + "\n";
    s += "A:\\SCRDUMP A:\\BEFORE.DMP\nA:\\STATE A:\\BEFORE.STA\n";
    // These come after the first dumps and right before the program, so that what they leave in
    // memory or in the keyboard buffer is there when it starts.
    for (const std::string& c : commands_) s += c + "\n";
    s += program_;
    if (stdin_) s += " <A:\\IN.TXT";
    if (stdout_redirected_) s += " >A:\\OUT.TXT";
    if (!stdin_device_.empty()) s += " <" + stdin_device_;
    if (!stdout_device_.empty()) s += " >" + stdout_device_;
    // No other program may run between this line and the ERRORLEVEL tests, since its exit code
    // would replace the one to be recorded.
    s += "\n";
    // ERRORLEVEL n holds for every n up to the exit code: the last one set wins.
    for (int from = 0; from <= highest_exit_code; from += 16) {
        // Gives eight lines of sixteen numbers, 0 to 15 up to 112 to 127, because one list of all
        // 128 would be too long for a DOS command line. For exit code 5 the tests for 0 to 5 hold,
        // and E ends as 5.
        s += "FOR %%N IN (";
        for (int n = from; n < from + 16; ++n) s += (n == from ? "" : " ") + std::to_string(n);
        s += ") DO IF ERRORLEVEL %%N SET E=%%N\n";
    }
    // Comes after the tests above, when E already holds the exit code.
    if (record_input_left_) s += "A:\\PENDING A:\\LEFT.DAT\n";
    // QUIT must be last: it ends QEMU, so a dump after it would never be written.
    s += "A:\\STATE A:\\AFTER.STA\nA:\\SCRDUMP A:\\SCREEN.DMP\nA:\\QUIT %E%\n";
    return test::dos_lines(s);
}

void Run::fail_writes_at(const std::string& name, uint32_t byte) { failing_byte_ = {name, byte}; }

// A 1.44 MB floppy: one boot sector, two FATs of 9 sectors, 14 sectors of
// root folder, then cluster 2 on, a sector each; mshowfat gives the file's
// clusters, as runs "<first-last>".
std::string Run::data_drive_file() const {
    if (!failing_byte_) return "file=" + data_->file().string() + ",format=raw";
    const std::string out = folder_ / "clusters.txt";
    shell("mshowfat -i " + quoted(data_->file().string()) + " " + quoted("::" + path(failing_byte_->first)) + " >" +
          quoted(out));
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A cluster is one sector of 512 bytes, so this is the cluster's place within the file. Byte
    // 1300 has index 2; with the runs <10-11> and <20-25>, the first takes 2 off, and index 0 in
    // the second gives sector 33 + 18 + 0 = 51.
    uint32_t index = failing_byte_->second / 512, sector = 0;
    bool found = false;
    for (size_t at = text.find('<'); at != std::string::npos && !found; at = text.find('<', at + 1)) {
        uint32_t first = 0, last = 0;
        // A run of a single cluster is written "<7>", which the first pattern reads only in part;
        // the second then makes it a run from 7 to 7.
        if (std::sscanf(text.c_str() + at, "<%u-%u>", &first, &last) != 2 &&
            std::sscanf(text.c_str() + at, "<%u>", &first) == 1)
            last = first;
        if (index <= last - first) {
            sector = 33 + (first - 2) + index;
            found = true;
        } else {
            index -= last - first + 1;
        }
    }
    // Reached when the byte lies past the file's clusters, or the file has none.
    if (!found) throw std::runtime_error("no cluster holds that byte: " + text);
    const fs::path config = folder_ / "blkdebug.cfg";
    std::ofstream cfg(config);
    // Error 5 is EIO: a write that touches this sector fails in QEMU, and the guest sees a disk
    // error. The stream closes on return, before QEMU reads the file.
    cfg << "[inject-error]\nevent = \"write_aio\"\nerrno = \"5\"\nsector = \"" << sector << "\"\n";
    return "driver=raw,file.driver=blkdebug,file.config=" + config.string() + ",file.image.filename=" +
           data_->file().string();
}

Result Run::run_program() {
    const fs::path autoexec = folder_ / "AUTOEXEC.BAT";
    {
        // The inner block closes the stream, so the whole batch is on disk before it is copied to
        // the floppy.
        std::ofstream out(autoexec, std::ios::binary);
        out << batch();
    }
    boot_->put_host_file(autoexec, "AUTOEXEC.BAT");
    if (stdin_) boot_->put("IN.TXT", std::vector<uint8_t>(stdin_->begin(), stdin_->end()));

    const fs::path socket = folder_ / "monitor.sock";
    std::string data_drive = disk_ == Disk::hard_disk ? "if=ide,index=0" : "if=floppy,index=1";
    // Only the guest meets the protection; the files were put on the image before.
    if (disk_ == Disk::write_protected_floppy) data_drive += ",readonly=on";
    data_drive = data_drive_file() + "," + data_drive;
    // With "server,nowait" QEMU opens the socket and lets the guest boot without waiting for the
    // bench, so steps must wait for what they need to see.
    std::vector<std::string> args = {
        "qemu-system-i386", "-display", "none", "-m", "16", "-boot", "a",
        "-drive", "file=" + boot_->file().string() + ",if=floppy,index=0,format=raw",
        "-drive", data_drive,
        "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-serial", serial_,
        "-monitor", "unix:" + socket.string() + ",server,nowait"};
    // FILTMEND_QEMU_486: QEMU's oldest processor, a 486, on a PC without PCI.
    if (std::getenv("FILTMEND_QEMU_486")) args.insert(args.end(), {"-cpu", "486", "-machine", "isapc"});

    const fs::path log_file = folder_ / "qemu.log";
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // QEMU's own messages go to a file, which is added to the result's log after the end.
        int fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // execvp wants writable pointers and a null at the end; they point into args, which the
        // child has as its own copy.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }

    Result r;
    // Has to follow the fork, since the child is what opens the socket. If no connection comes
    // about, the waits of the steps give up at once.
    Monitor monitor(socket);
    StepPlayer player(monitor, r.log);
    {
        for (const Step& step : steps_) {
            bool ok = true;
            switch (step.kind) {
            case Step::wait_screen: ok = player.wait_screen(step.text); break;
            case Step::wait_held: ok = player.wait_held(); break;
            case Step::press: ok = player.press(step.keys); break;
            case Step::eject:
                // floppy1 is QEMU's name for the second floppy drive, the one with index 1.
                monitor.command("eject -f floppy1");
                r.log += "step: ejected the data floppy\n";
                break;
            case Step::picture: ok = player.picture(step.text); break;
            }
            // The steps after a failed one are skipped, but the run is still waited for, so that
            // its dumps and log can be collected.
            if (!ok) break;
        }
    }

    int status = 0;
    // The limit starts only after the steps, which have limits of their own.
    const auto limit = Clock::now() + std::chrono::seconds(time_limit_seconds);
    auto next_look = Clock::now();
    size_t questions = 0;
    player.start_repeats();
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // A program ended by a break leaves the shell asking whether to stop
        // the batch file: the bench answers No, so that the batch records
        // the outcome.
        if (Clock::now() >= next_look) {
            next_look = Clock::now() + std::chrono::milliseconds(100);
            size_t asked = count_rows(monitor, terminate_question);
            // Only a rise in the count is answered. One question still on the screen counts as 1
            // at every look and gets one N; a second one makes it 2 and gets another.
            if (asked > questions) {
                monitor.command("sendkey n");
                r.log += "step: answered N to the shell's \"Terminate batch file\"\n";
            }
            // The count never goes down, so a question that scrolls away and is counted lower is
            // not answered again later.
            questions = std::max(questions, asked);
            player.press_again_at_key_wait();
        }
        if (Clock::now() > limit) {
            // The screen has to be read before the kill, as the monitor ends with QEMU.
            r.log += "the screen at the time limit:\n" + screen_text(monitor);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.log += "QEMU killed after " + std::to_string(time_limit_seconds) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The debug-exit device ends QEMU with 2 x value + 1.
    if (WIFEXITED(status) && WEXITSTATUS(status) % 2 == 1) {
        r.finished = true;
        // QUIT with 5 ends QEMU with status 11, and (11 - 1) / 2 gives 5 again; 127 gives 255, the
        // highest status a process can return.
        r.exit_code = (WEXITSTATUS(status) - 1) / 2;
    }
    {
        std::ifstream in(log_file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        r.log += s.str();
    }
    // The boot image is read only now that QEMU has ended and no longer writes to it. A record
    // that is not there leaves its field untouched, as when the batch never got that far.
    if (auto d = boot_->get("SCREEN.DMP")) r.screen = test::parse_screen_dump(*d);
    if (auto d = boot_->get("BEFORE.DMP")) r.screen_before = test::parse_screen_dump(*d);
    if (auto d = boot_->get("AFTER.STA")) r.state = test::parse_state_dump(*d);
    if (auto d = boot_->get("BEFORE.STA")) r.state_before = test::parse_state_dump(*d);
    if (auto d = boot_->get("OUT.TXT")) r.output.assign(d->begin(), d->end());
    if (auto d = boot_->get("LEFT.DAT")) r.input_left = std::string(d->begin(), d->end());
    return r;
}

std::optional<std::vector<uint8_t>> Run::boot_file(const std::string& name) const { return boot_->get(name); }

// Returns the name as the disk has it; a folder keeps the "/" at its end, by which file and
// is_folder tell it apart.
std::optional<std::string> Run::stored_name(const std::string& name) const {
    for (const std::string& n : data_->list(current_folder_)) {
        std::string bare = !n.empty() && n.back() == '/' ? n.substr(0, n.size() - 1) : n;
        if (same_name(bare, name)) return n;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Run::file(const std::string& name) const {
    // stored_name lists only the current folder, so a name with a path in it goes straight to the
    // image.
    if (name.find_first_of("/\\") != std::string::npos) return data_->get(path(name));
    auto n = stored_name(name);
    if (!n || n->back() == '/') return std::nullopt;
    return data_->get(path(*n));
}

bool Run::exists(const std::string& name) const { return stored_name(name).has_value(); }

bool Run::is_folder(const std::string& name) const {
    auto n = stored_name(name);
    return n && n->back() == '/';
}

}  // namespace freedos
