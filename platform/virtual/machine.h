// The modelled PC: memory, the BIOS and DOS services the program uses, a
// call trace and fault injection. A test builds a fresh Machine, sets its
// start state, runs the program on it and reads the outcome.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios_data.h"
#include "platform/pc.h"
#include "platform/virtual/buffered_drive.h"
#include "platform/virtual/drive.h"
#include "platform/virtual/memory.h"
#include "platform/virtual/memory_drive.h"

namespace virt {

enum class Adapter : uint8_t { mda, cga, ega, vga };

// What a standard handle is connected to at start.
// A failing device is a character device with nothing behind it (AUX with
// no serial port): every transfer meets a critical error.
// A silent device is one that is there but never sends (AUX on a serial
// line with nothing at the other end): a read waits for ever.
enum class HandleKind : uint8_t { closed, console, file, null_device, failing_device, silent_device, disk_file };

struct Handle {
    HandleKind kind = HandleKind::closed;
    int open_file = -1;  // disk_file: the drive's open-file index
};

// One interrupt call as the trace records it.
struct Call {
    uint8_t vector;
    uint8_t ah;
    uint8_t al;
    bool operator==(const Call&) const = default;
};

// Thrown by the terminate services: the run is over.
struct Terminated {
    uint8_t exit_code;
    bool through_int20;
};

// Thrown when the program waits for a key that the test never types.
struct KeyboardExhausted {};

// A critical error that DOS raises on a chosen call.
struct CriticalFault {
    uint8_t vector = 0x21;
    uint8_t ah;              // the DOS function that meets the error
    uint8_t code;            // DI low byte: 0 write-protect, 2 not ready, ...
    bool disk = true;        // AH bit 7 clear; else a character device
    uint16_t device_attribute = 0x8000;
    int skip = 0;            // calls of that function to let pass first
    bool writing = false;    // AH bit 0
    uint16_t extended_error = 0;  // what 59h gives afterwards; 0: 13h + code
};

// A call that DOS or the BIOS answers oddly: failing with the carry flag
// and AX 0, or not at all (every register and flag as the program gave
// them, as a DOS or BIOS without the function leaves them).
enum class OddAnswer : uint8_t { carry_with_ax_0, ignored };
struct OddCall {
    uint8_t vector;
    uint8_t ah;
    OddAnswer answer;
    int skip = 0;  // calls of that function to answer as usual first
};

// The key word of a plain ASCII character (scan code and character).
uint16_t ascii_key_word(uint8_t c);
// The BIOS keyboard's functions 00h and 01h: the keys they drop, and what
// they make of the others.
bool enhanced_only(uint16_t key_word);
uint16_t basic_word(uint16_t key_word);

class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- Start state, set by the test before run ----
    void set_display(Adapter adapter, uint8_t mode, uint8_t rows = 25);
    void set_cursor(uint8_t row, uint8_t col);  // from 0, page 0
    void set_cursor_shape(uint8_t start, uint8_t end);
    uint8_t dos_major = 6, dos_minor = 22;
    void redirect_stdin(std::string bytes);  // handle 0 becomes a file
    void redirect_stdout();                  // handle 1 becomes a file
    void connect(uint16_t handle, HandleKind kind);
    uint8_t redirected_file_drive = 2;  // the drive of the file a standard handle is redirected to: C
    bool device_info_fails = false;  // 4400h on a standard handle fails
    // What a silent device sends before it falls silent.
    std::string device_sends;
    size_t device_sent = 0;
    uint8_t device_failure = 0x0C;  // the critical error code of a failing device: general failure
    uint16_t psp_segment = 0x1000;
    void set_command_tail(const std::string& tail);  // PSP:80h, as DOS leaves it
    uint8_t break_flag = 1;
    bool enhanced_keyboard = true;
    // A real kernel's ways, which DOSBox's DOS lacks. Disk buffers: written
    // bytes reach the disk only at a commit, a close or a disk reset.
    void use_disk_buffers();
    std::unique_ptr<BufferedDrive> disk_buffers;
    // Breaks: the console calls act on the BIOS's Ctrl-Break flag and on a
    // Ctrl-C at the head of the keyboard buffer: "^C", then INT 23h.
    bool kernel_breaks = false;
    // MS-DOS's ways where they differ from FreeDOS's: its break check
    // writes its "^C" to standard output, into a file where that is
    // redirected; its output to the console (06h, 40h) looks for no break
    // (nor drops a Ctrl-Break word there); a read from NUL gives nothing, the
    // end of the input.
    bool msdos_kernel = false;

    // ---- Keyboard ----
    void type_ahead(std::initializer_list<uint16_t> key_words);  // already in the buffer
    void type_later(std::initializer_list<uint16_t> key_words);  // one by one, as the program waits
    void type_ahead_text(const std::string& text);
    void type_later_text(const std::string& text);
    // Typed at once when the program next waits or pauses: they reach the
    // buffer at the end of a busy wait, or as the next key a read waits for.
    void type_soon_text(const std::string& text);

    // A call that reads a register it was not given (pc::register_not_given)
    // is refused: it throws. The native programs, whose machine this is
    // too, take the call as it comes.
    bool refuse_registers_not_given = true;

    // ---- Faults ----
    std::vector<CriticalFault> critical_faults;
    std::vector<OddCall> odd_calls;
    int critical_faults_raised = 0;  // taken from the list so far

    // ---- Running ----
    // Runs f on this machine until it terminates; gives the exit code.
    int run(const std::function<void()>& f);
    bool terminated_by_int20 = false;

    // ---- Reading the outcome ----
    std::vector<Call> calls;
    bool trace_calls = true;  // a fuzzer that reads no trace saves its cost
    std::vector<Call> calls_of(uint8_t vector) const;
    size_t count_calls(uint8_t vector, uint8_t ah) const;
    std::string stdout_bytes;            // what went to a redirected handle 1
    std::string stdin_bytes;
    size_t stdin_read = 0;
    int beeps = 0;                       // BEL written to the console
    uint16_t cell(int row, int col) const;  // from 1, on the active page: attribute << 8 | char
    std::string row_text(int row) const;    // from 1, trailing blanks removed
    int cell_stores = 0;                 // stores into screen memory by the program
    uint8_t video_mode() const;
    uint8_t columns() const;
    uint8_t rows() const;
    uint8_t active_page() const;
    uint8_t cursor_row() const;  // BIOS cursor of the active page, from 0
    uint8_t cursor_col() const;
    uint16_t cursor_shape() const;  // start << 8 | end
    uint64_t clock = 0;  // the counts of the busy waits that the program ran
    // The cursor the adapter shows, row << 8 | column from 0: the BIOS sets
    // it from the data area's cursor of the active page when it moves the
    // cursor (INT 10h 00h, 02h, 05h, 0Eh, 13h, and DOS's console output
    // through them); the program's own stores into the data area do not.
    uint16_t hardware_cursor = 0;
    int palette_loads = 0;
    // The EGA/VGA palette registers 0 to 15 and the border, as function
    // 1002h sets them; at start what another program may have left.
    uint8_t palette[17] = {0x3F, 0x3E, 0x3D, 0x3C, 0x3B, 0x3A, 0x39, 0x38, 0x07,
                           0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x2A};
    int mode_sets = 0;
    int disk_resets = 0;
    std::vector<uint8_t> critical_answers;  // what the program's handler answered at once
    pc::FarPtr vector(uint8_t n) const;
    pc::FarPtr dos_vector(uint8_t n) const;  // what DOS had there before the run
    void restore_psp_vectors();  // 22h to 24h, as DOS does when a program ends

    // ---- Inside: used by the services ----
    Memory memory;
    Adapter adapter = Adapter::vga;
    uint8_t rows_count = 25;
    bool ibm_ega_font_rows = false;  // 1130h gives the row count itself, as IBM's EGA BIOS does
    bool font_call_missing = false;  // an EGA or VGA BIOS without 1130h: it leaves DL as it was
    // What 1A00h gives as the active display's code; -1: the adapter's own
    // (a VGA's, none elsewhere).
    int display_code = -1;
    std::vector<Handle> handles;
    MemoryDrive disk;     // drive C of the modelled PC
    Drive* drive = &disk;  // the file services' disk; the host machine plugs in its own
    uint8_t current_drive = 2;  // what 19h gives: C
    std::deque<uint16_t> key_buffer;  // the BIOS buffer: at most 15 words
    std::deque<uint16_t> later_keys;
    std::deque<uint16_t> soon_keys;  // before the later keys
    int pending_scan = -1;  // second byte of an extended key for DOS reads
    uint16_t extended_error = 0;  // what 59h reports: the last failure

    // Real parts plugged in (the host machine); unset on the modelled PC.
    // poll_keys puts key words into key_buffer; wait says whether it may block.
    std::function<void(Machine&, bool wait)> poll_keys;
    std::function<bool(uint8_t&)> stdin_source;  // false at the end
    std::function<void(uint8_t)> stdout_sink;
    // Ends the process at the program's terminate, where a test would
    // unwind back to itself: the host needs no unwinding to exit.
    std::function<void(uint8_t exit_code)> on_terminate;
    [[noreturn]] void terminate(uint8_t exit_code, bool through_int20);
    void write_stdout(uint8_t byte);
    bool read_stdin(uint8_t& byte);

    uint8_t* at(uint16_t segment, uint16_t offset);  // far memory, windows first
    uint8_t* window(const void* p, pc::FarPtr& far);
    void clear_windows();
    uint16_t text_segment() const;
    uint16_t page_size() const;
    // The BIOS data area, by its offsets (platform/bios_data.h).
    uint8_t& bda(uint16_t offset);
    uint8_t bda(uint16_t offset) const;
    void bda_store16(uint16_t offset, uint16_t v);
    uint16_t bda16(uint16_t offset) const;
    void teletype(uint8_t ch);  // DOS console output at the BIOS cursor
    bool key_waiting();        // a word in the BIOS buffer (polls first)
    // Time passes while DOS waits: the next later key is typed. Throws
    // KeyboardExhausted when none is left, as a wait for ever would hang.
    void time_passes();
    uint16_t take_key();       // waits: the buffer, else the next later key
    void keys_typed_meanwhile();  // at the end of a busy wait: the soon keys in the buffer
    bool next_typed_key(uint16_t& word);  // a soon key, else a later one
    void flush_keys();         // empties the BIOS buffer
    // Raises the critical error through the installed 24h vector, with the
    // extended error that 59h gives afterwards; returns DOS's answer (0
    // ignore) when the program's handler came back.
    uint8_t raise_critical(const CriticalFault& fault);
    // A critical error that a drive meets in a transfer (the host's folder).
    void drive_critical_error(uint8_t code, bool writing);
    // The text screen of the active page: rows() x columns() cells of
    // attribute << 8 | character.
    std::vector<uint16_t> screen_cells() const;
    bool take_critical_fault(uint8_t vector, uint8_t ah, CriticalFault& out);

private:
    // A buffer of the program as DOS sees it: at window_base + its index,
    // from an offset that is not 0, so that a call that loses the offset
    // register misses the buffer.
    struct WindowEntry {
        const uint8_t* host;
        uint16_t offset;
    };
    std::vector<WindowEntry> windows_;
};

// The machine the current run is on.
Machine& current();

// Throws for a register that the call reads and was not given.
void refuse_registers_not_given(uint8_t vector, const pc::Regs& r);

// Handlers by area (one file each).
void video_service(Machine& m, pc::Regs& r);
void keyboard_service(Machine& m, pc::Regs& r);
void dos_service(Machine& m, pc::Regs& r);
bool dos_process_service(Machine& m, pc::Regs& r);  // false: not a process call
bool dos_console_service(Machine& m, pc::Regs& r);  // false: not a console call
bool dos_file_service(Machine& m, pc::Regs& r);     // false: not a file call

// DOS error on return: carry set, AX = code.
inline void dos_fail(pc::Regs& r, uint16_t code) {
    r.flags |= pc::carry_flag;
    r.ax = code;
}
inline void dos_ok(pc::Regs& r) { r.flags &= uint16_t(~pc::carry_flag); }

}  // namespace virt
