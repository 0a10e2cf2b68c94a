/*
 * Runs a program against a modelled PC: run makes one Machine current, and the functions in
 * namespace pc reach it through current() for interrupts, far memory and waits. A host buffer
 * enters the model through window, which gives it a far address; intcall passes the registers to a
 * service, at turns that address back into the host pointer, and the windows are dropped when the
 * call ends. Terminating throws Terminated, which run catches and turns into the exit code.
 * Outside a run, current() throws.
 */
#include "platform/virtual/machine.h"

#include <stdexcept>

#include "platform/dos_errors.h"

namespace virt {

namespace {

Machine* running = nullptr;

// Far addresses handed out for program buffers: one segment each, valid
// for the next interrupt call.
constexpr uint16_t window_base = 0xE000;
// Where DOS's own handlers for the vectors the program takes over live.
constexpr uint16_t dos_handler_segment = 0x0070;
// The program's trap stubs, in its own segment.
constexpr uint16_t stub_offset = 0x0F00;

}  // namespace

Machine& current() {
    if (!running) throw std::logic_error("no machine is running");
    return *running;
}

Machine::Machine() {
    for (int v = 0; v < 256; ++v) {
        memory[v * 4 + 0] = uint8_t(v * 4);
        memory[v * 4 + 2] = uint8_t(dos_handler_segment);
    }
    // Handles 5 to 19 stay closed, so the first file that a program opens gets handle 5.
    handles.resize(20);
    for (int h = 0; h < 5; ++h) handles[h].kind = HandleKind::console;
    set_display(Adapter::vga, 3, 25);
    set_cursor_shape(0x06, 0x07);
}

// Without this a machine destroyed while current would leave current() with a dangling pointer.
Machine::~Machine() {
    if (running == this) running = nullptr;
}

void Machine::redirect_stdin(std::string bytes) {
    handles[0].kind = HandleKind::file;
    stdin_bytes = std::move(bytes);
    stdin_read = 0;
}

void Machine::redirect_stdout() { handles[1].kind = HandleKind::file; }

// The length byte leaves out the closing carriage return: "ab" is stored as 2, 'a', 'b', 0Dh. At
// most 126 characters keep that return inside the 256-byte PSP. Set psp_segment first, as the
// bytes are written there at once.
void Machine::set_command_tail(const std::string& tail) {
    uint8_t* psp = at(psp_segment, 0);
    psp[0x80] = uint8_t(tail.size());
    for (size_t i = 0; i < tail.size(); ++i) psp[0x81 + i] = uint8_t(tail[i]);
    psp[0x81 + tail.size()] = 0x0D;
}

void Machine::connect(uint16_t handle, HandleKind kind) { handles.at(handle).kind = kind; }

// Each way out clears running first, so a later stray call meets current()'s exception and not
// this machine. Terminated is the one normal end; other exceptions, such as KeyboardExhausted, go
// on to the caller, and a plain return of f counts as an error.
int Machine::run(const std::function<void()>& f) {
    running = this;
    if (trace_calls) calls.reserve(1024);
    bda_store16(bios_data::keyboard_flags, enhanced_keyboard ? bios_data::enhanced_keyboard_bit : 0x00);
    try {
        f();
    } catch (const Terminated& t) {
        running = nullptr;
        terminated_by_int20 = t.through_int20;
        return t.exit_code;
    } catch (...) {
        running = nullptr;
        throw;
    }
    running = nullptr;
    throw std::logic_error("the program returned without terminating");
}

// Reads the trace, so it finds nothing for calls made while trace_calls was off.
std::vector<Call> Machine::calls_of(uint8_t v) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.vector == v) out.push_back(c);
    return out;
}

size_t Machine::count_calls(uint8_t v, uint8_t ah) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.vector == v && c.ah == ah;
    return n;
}

pc::FarPtr Machine::vector(uint8_t n) const {
    uint16_t off = uint16_t(memory[n * 4] | memory[n * 4 + 1] << 8);
    uint16_t seg = uint16_t(memory[n * 4 + 2] | memory[n * 4 + 3] << 8);
    return {seg, off};
}

// Computed, not read from the table, so it still holds after the program has set the vector: 24h
// gives 0070:0090.
pc::FarPtr Machine::dos_vector(uint8_t n) const { return {dos_handler_segment, uint16_t(n * 4)}; }

uint8_t* Machine::at(uint16_t segment, uint16_t offset) {
    if (segment >= window_base && segment < window_base + windows_.size()) {
        const WindowEntry& w = windows_[segment - window_base];
        if (offset < w.offset) throw std::logic_error("a far pointer below the program's buffer");
        return const_cast<uint8_t*>(w.host) + (offset - w.offset);
    }
    // Real-mode addresses wrap at 1 MB: FFFF:0010 is linear 100000h and becomes 0.
    return memory.span((uint32_t(segment) * 16 + offset) & 0xFFFFF);
}

// The first buffer gets E000:1234, the second E001:1345. The entry is pushed before the segment is
// worked out, hence the size less one.
uint8_t* Machine::window(const void* p, pc::FarPtr& far) {
    // Not 0, and another for a second buffer of the same call.
    uint16_t offset = uint16_t(0x1234 + 0x0111 * windows_.size());
    windows_.push_back({static_cast<const uint8_t*>(p), offset});
    far = {uint16_t(window_base + windows_.size() - 1), offset};
    return const_cast<uint8_t*>(windows_.back().host);
}

void Machine::clear_windows() { windows_.clear(); }

uint8_t& Machine::bda(uint16_t offset) { return memory[uint32_t(bios_data::segment) * 16 + offset]; }
uint8_t Machine::bda(uint16_t offset) const { return memory[uint32_t(bios_data::segment) * 16 + offset]; }
void Machine::bda_store16(uint16_t offset, uint16_t v) {
    bda(offset) = uint8_t(v);
    bda(uint16_t(offset + 1)) = uint8_t(v >> 8);
}
uint16_t Machine::bda16(uint16_t offset) const { return uint16_t(bda(offset) | bda(uint16_t(offset + 1)) << 8); }

// Only the first entry for the function is looked at in a call. With two entries, skip 1 and skip
// 0, the first call passes, the second meets the first entry and the third meets the other. A
// fault that is taken leaves the list, so it strikes once.
bool Machine::take_critical_fault(uint8_t v, uint8_t ah, CriticalFault& out) {
    for (auto it = critical_faults.begin(); it != critical_faults.end(); ++it) {
        if (it->vector != v || it->ah != ah) continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        out = *it;
        critical_faults.erase(it);
        ++critical_faults_raised;
        return true;
    }
    return false;
}

// The vectors go back before on_terminate, which may end the process. If it returns, the throw
// still ends the run.
void Machine::terminate(uint8_t exit_code, bool through_int20) {
    restore_psp_vectors();
    if (on_terminate) on_terminate(exit_code);
    throw Terminated{exit_code, through_int20};
}

void Machine::restore_psp_vectors() {
    for (uint8_t v = 0x22; v <= 0x24; ++v) {
        pc::FarPtr was = dos_vector(v);
        memory[v * 4 + 0] = uint8_t(was.offset);
        memory[v * 4 + 1] = uint8_t(was.offset >> 8);
        memory[v * 4 + 2] = uint8_t(was.segment);
        memory[v * 4 + 3] = uint8_t(was.segment >> 8);
    }
}

// The buffers wrap whatever drive points to now, so plug in another disk before this call; one set
// later would bypass them.
void Machine::use_disk_buffers() {
    disk_buffers = std::make_unique<BufferedDrive>(*drive);
    drive = disk_buffers.get();
}

uint8_t Machine::raise_critical(const CriticalFault& fault) {
    // Set before the handler is looked at, so 59h has the error whichever way control leaves here.
    extended_error = fault.extended_error ? fault.extended_error : extended_error_of_critical(fault.code);
    pc::FarPtr handler = vector(0x24);
    pc::FarPtr stub = pc::trap_stub(pc::Trap::critical_error);
    if (handler.segment != stub.segment || handler.offset != stub.offset) {
        // DOS's own handler: the user answers Abort, which ends the program.
        throw Terminated{0, false};
    }
    uint8_t answer = pc::critical_error_answer();
    if (answer != pc::no_answer) {
        critical_answers.push_back(answer);
        return answer;
    }
    pc::CriticalError e{};
    // A disk write gives 39h, a read from a character device B8h.
    e.ah = uint8_t((fault.disk ? 0x00 : 0x80) | 0x38 | (fault.writing ? 1 : 0));
    e.code = fault.code;
    e.device_attribute = fault.device_attribute;
    pc::critical_error(e);
}

// The fault keeps its default of a disk error. The answer is dropped, so when the handler answers
// at once the drive simply carries on.
void Machine::drive_critical_error(uint8_t code, bool writing) {
    CriticalFault f{};
    f.writing = writing;
    f.ah = writing ? 0x40 : 0x3F;
    f.code = code;
    raise_critical(f);
}

}  // namespace virt

// ---- The seam, on the modelled PC ----

namespace pc {

void intcall(uint8_t vector, Regs& r) {
    virt::Machine& m = virt::current();
    // Traced before the odd answers are tried, so a call that no service sees is still recorded.
    if (m.trace_calls) m.calls.push_back({vector, r.ah, r.al});
    if (m.refuse_registers_not_given) virt::refuse_registers_not_given(vector, r);
    // A destructor does the clearing so that it also happens when a service throws.
    struct WindowsCleared {
        virt::Machine& m;
        ~WindowsCleared() { m.clear_windows(); }
    } cleared{m};
    for (virt::OddCall& odd : m.odd_calls) {
        // The count drops at each match and the entry stays listed: with skip 2, two calls pass
        // and every later one that reaches the entry is answered oddly.
        if (odd.vector != vector || odd.ah != r.ah || odd.skip-- > 0) continue;
        if (odd.answer == virt::OddAnswer::carry_with_ax_0) {
            r.ax = 0;
            r.flags |= pc::carry_flag;
        }
        return;
    }
    switch (vector) {
    case 0x10: {
        uint8_t function = r.ah;
        virt::video_service(m, r);
        if (function == 0x00 || function == 0x02 || function == 0x05 || function == 0x0E || function == 0x13)
            m.hardware_cursor = m.bda16(bios_data::cursor_position(m.active_page()));
        break;
    }
    case 0x16:
        virt::keyboard_service(m, r);
        break;
    case 0x20:
        m.terminate(0, true);
    case 0x21: {
        // DOS's console output goes through the BIOS's teletype.
        uint8_t function = r.ah;
        virt::dos_service(m, r);
        if (function == 0x01 || function == 0x02 || function == 0x06 || function == 0x09 || function == 0x40)
            m.hardware_cursor = m.bda16(bios_data::cursor_position(m.active_page()));
        break;
    }
    default:
        break;
    }
}

uint8_t far_load8(uint16_t segment, uint16_t offset) { return *virt::current().at(segment, offset); }

uint16_t far_load16(uint16_t segment, uint16_t offset) {
    virt::Machine& m = virt::current();
    // The offset wraps within the segment: at FFFFh the high byte comes from offset 0.
    return uint16_t(*m.at(segment, offset) | *m.at(segment, uint16_t(offset + 1)) << 8);
}

void far_store8(uint16_t segment, uint16_t offset, uint8_t value) {
    virt::Machine& m = virt::current();
    if (segment == bios_data::color_text_segment || segment == bios_data::mono_text_segment) ++m.cell_stores;
    *m.at(segment, offset) = value;
}

void far_store16(uint16_t segment, uint16_t offset, uint16_t value) {
    virt::Machine& m = virt::current();
    // One store of a word counts once, though it writes two bytes.
    if (segment == bios_data::color_text_segment || segment == bios_data::mono_text_segment) ++m.cell_stores;
    *m.at(segment, offset) = uint8_t(value);
    *m.at(segment, uint16_t(offset + 1)) = uint8_t(value >> 8);
}

// Good only until the next intcall ends; take a new address for each call.
FarPtr far_address(const void* p) {
    FarPtr far;
    virt::current().window(p, far);
    return far;
}

FarPtr trap_stub(Trap trap) {
    return {virt::current().psp_segment, uint16_t(virt::stub_offset + uint8_t(trap))};
}

// Seldom a value that a call is given: no character that the program
// writes, no count, handle, row, column or attribute it uses.
const uint8_t register_not_given = 0xA5;

// The PSP fills 10h paragraphs, so with it at 1000h the program loads at 1010h.
uint16_t load_segment() { return uint16_t(virt::current().psp_segment + 0x10); }

// An exception, as the program's end is: every compiler and processor has
// it, and the frames it passes are unwound.
namespace {
struct Escaped {};
}  // namespace

// Only Escaped stops here; Terminated passes through to run. With nested calls the innermost one
// catches.
bool call_escapable(void (*body)(void*), void* context) {
    try {
        body(context);
    } catch (const Escaped&) {
        return false;
    }
    return true;
}

void escape() { throw Escaped{}; }

// The clock jumps to the wait's end; of the keys, only those typed soon
// arrive meanwhile.
void busy_wait(uint16_t rounds, uint16_t count) {
    virt::Machine& m = virt::current();
    // Widened before multiplying; even FFFFh times FFFFh fits in 32 bits.
    m.clock += uint32_t(rounds) * count;
    m.keys_typed_meanwhile();
}

}  // namespace pc
