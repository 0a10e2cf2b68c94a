// The modelled DOS (INT 21h): dispatch by area, the console services and
// the standard handles.
#include "platform/dos_errors.h"
#include "platform/virtual/machine.h"

namespace virt {

namespace {

// Device information words, as DOS gives them.
constexpr uint16_t info_console = 0x80D3;
constexpr uint16_t info_null = 0x8084;
constexpr uint16_t info_other_device = 0x8080;

// A transfer on a failing device: the critical error, then, when the
// program's handler answers instead of abandoning the call, that answer
// (0 ignore: the transfer is dropped; 3 fail).
uint8_t device_fails(Machine& m) {
    CriticalFault fault;
    fault.code = m.device_failure;
    fault.disk = false;
    fault.device_attribute = 0x8000;
    return m.raise_critical(fault);
}

void console_output(Machine& m, uint8_t ch) {
    const Handle& out = m.handles[1];
    switch (out.kind) {
    case HandleKind::console:
        m.teletype(ch);
        break;
    case HandleKind::file:
        m.write_stdout(ch);
        break;
    case HandleKind::failing_device:
        device_fails(m);
        break;
    default:
        break;
    }
}

// A key for DOS's character input: an extended key gives 00h, then its scan.
uint8_t console_key(Machine& m) {
    if (m.pending_scan >= 0) {
        uint8_t scan = uint8_t(m.pending_scan);
        m.pending_scan = -1;
        return scan;
    }
    uint16_t w = m.take_key();
    uint8_t ch = uint8_t(w);
    if (ch == 0x00 || ch == 0xE0) {
        if (w == 0x0000) return 0x03;  // the console driver gives DOS a ^C for Ctrl-Break
        m.pending_scan = w >> 8;
        return 0x00;
    }
    return ch;
}

// The calls in which a real kernel looks for a break: its character
// functions and FreeDOS's output to the console (06h and 40h only there,
// not into a redirected standard output; MS-DOS's in neither); with break
// checking on (BREAK ON), every call but those it answers at once.
bool checks_break(const Machine& m, const pc::Regs& r) {
    if (m.break_flag && r.ah != 0x33 && r.ah != 0x50 && r.ah != 0x51 && r.ah != 0x62 && r.ah != 0x64) return true;
    if ((r.ah >= 0x01 && r.ah <= 0x05) || (r.ah >= 0x08 && r.ah <= 0x0B)) return true;
    if (r.ah == 0x06) return !m.msdos_kernel && r.dl != 0xFF && m.handles[1].kind == HandleKind::console;
    if (r.ah == 0x40) return !m.msdos_kernel && r.bx < m.handles.size() && m.handles[r.bx].kind == HandleKind::console;
    return false;
}

// A Ctrl-Break that the BIOS flagged, or a Ctrl-C at the head of the
// buffer: "^C", an empty buffer, then INT 23h. The default handler ends the
// program (FreeDOS gives exit code 3); the program's may let the call go on.
// The console driver's look at the buffer drops a Ctrl-Break word at its
// head: the break itself is the BIOS's flag.
void kernel_break(Machine& m, bool echo = true) {
    while (!m.key_buffer.empty() && m.key_buffer.front() == 0x0000) m.key_buffer.pop_front();
    uint8_t& break_flag = m.bda(bios_data::break_flag);
    bool flagged = (break_flag & bios_data::break_flag_bit) != 0;
    bool ctrl_c = !m.key_buffer.empty() && uint8_t(m.key_buffer.front()) == 0x03;
    if (!flagged && !ctrl_c) return;
    break_flag &= uint8_t(~bios_data::break_flag_bit);
    m.flush_keys();
    if (echo)
        for (uint8_t c : {'^', 'C', '\r', '\n'}) {
            if (m.msdos_kernel && m.handles[1].kind == HandleKind::file) m.write_stdout(c);
            else m.teletype(c);
        }
    pc::FarPtr handler = m.vector(0x23), stub = pc::trap_stub(pc::Trap::ctrl_break);
    if (handler.segment != stub.segment || handler.offset != stub.offset) throw Terminated{3, false};
    if (pc::break_wanted()) pc::take_break();
}

bool standard_handle(Machine& m, uint16_t h) {
    return h < m.handles.size() && m.handles[h].kind != HandleKind::disk_file &&
           m.handles[h].kind != HandleKind::closed;
}

void standard_write(Machine& m, pc::Regs& r) {
    const uint8_t* p = m.at(r.ds, r.dx);
    const Handle& h = m.handles[r.bx];
    if (h.kind == HandleKind::failing_device && r.cx > 0 && device_fails(m) == critical_answer_fail)
        return dos_fail(r, dos_fail_on_critical);
    for (uint16_t i = 0; i < r.cx; ++i) {
        if (h.kind == HandleKind::console) m.teletype(p[i]);
        else if (h.kind == HandleKind::file && r.bx == 1) m.write_stdout(p[i]);
    }
    dos_ok(r);
    r.ax = r.cx;
}

void standard_read(Machine& m, pc::Regs& r) {
    uint8_t* p = m.at(r.ds, r.dx);
    const Handle& h = m.handles[r.bx];
    uint16_t n = 0;
    if (h.kind == HandleKind::file && r.bx == 0) {
        uint8_t byte;
        while (n < r.cx && m.read_stdin(byte)) p[n++] = byte;
    } else if (h.kind == HandleKind::null_device) {
        // DOSBox and FreeDOS: a byte of 0, never the end; MS-DOS: the end.
        if (r.cx > 0 && !m.msdos_kernel) p[n++] = 0;
    } else if (h.kind == HandleKind::failing_device) {
        if (r.cx > 0 && device_fails(m) == critical_answer_fail) return dos_fail(r, dos_fail_on_critical);
    } else if (h.kind == HandleKind::silent_device) {
        while (n < r.cx && m.device_sent < m.device_sends.size()) p[n++] = uint8_t(m.device_sends[m.device_sent++]);
        if (n > 0) {
            dos_ok(r);
            r.ax = n;
            return;
        }
        // Then nothing comes; only a kernel that acts on breaks gets out.
        // FreeDOS writes no "^C" for a break in a device's read.
        for (;;) {
            m.time_passes();
            if (m.kernel_breaks) kernel_break(m, false);
        }
    } else if (h.kind == HandleKind::console) {
        // A cooked console read: characters up to and with CR, then LF.
        while (n < r.cx) {
            uint8_t ch = console_key(m);
            p[n++] = ch;
            if (ch == 0x0D) {
                if (n < r.cx) p[n++] = 0x0A;
                break;
            }
        }
    }
    dos_ok(r);
    r.ax = n;
}

uint16_t standard_info(const Machine& m, const Handle& h) {
    switch (h.kind) {
    case HandleKind::console:
        return info_console;
    case HandleKind::null_device:
        return info_null;
    case HandleKind::failing_device:
    case HandleKind::silent_device:
        return info_other_device;
    default:
        return m.redirected_file_drive;  // a file: bits 0 to 5 its drive, 0 for A
    }
}

}  // namespace

void Machine::write_stdout(uint8_t byte) {
    if (stdout_sink) stdout_sink(byte);
    else stdout_bytes += char(byte);
}

bool Machine::read_stdin(uint8_t& byte) {
    if (stdin_source) return stdin_source(byte);
    if (stdin_read >= stdin_bytes.size()) return false;
    byte = uint8_t(stdin_bytes[stdin_read++]);
    return true;
}

bool dos_console_service(Machine& m, pc::Regs& r) {
    switch (r.ah) {
    case 0x06:
        if (r.dl != 0xFF) {
            console_output(m, r.dl);
            r.al = r.dl;
            return true;
        }
        if (m.pending_scan < 0 && !m.key_waiting()) {
            r.flags |= pc::zero_flag;
            r.al = 0;
            return true;
        }
        r.flags &= uint16_t(~pc::zero_flag);
        r.al = console_key(m);
        return true;
    case 0x0C:
        m.flush_keys();
        m.pending_scan = -1;
        if (r.al == 0x07 || r.al == 0x08 || r.al == 0x01) {
            r.al = console_key(m);
            if (r.al == 0x01) console_output(m, r.al);
        } else {
            r.al = 0;
        }
        return true;
    case 0x3F:
        if (!standard_handle(m, r.bx)) return false;
        standard_read(m, r);
        return true;
    case 0x40:
        if (!standard_handle(m, r.bx)) return false;
        standard_write(m, r);
        return true;
    case 0x44:
        if (r.al != 0x00 || !standard_handle(m, r.bx)) return false;
        if (m.device_info_fails) {
            dos_fail(r, dos_invalid_function);
            return true;
        }
        dos_ok(r);
        r.dx = standard_info(m, m.handles[r.bx]);
        r.ax = r.dx;
        return true;
    default:
        return false;
    }
}

void dos_service(Machine& m, pc::Regs& r) {
    if (m.kernel_breaks && checks_break(m, r)) kernel_break(m);
    bool handle_call = r.ah == 0x3E || r.ah == 0x3F || r.ah == 0x40 || r.ah == 0x42 || r.ah == 0x44 || r.ah == 0x45;
    if (r.ah > 0x0C && r.ah != 0x59 && !(handle_call && standard_handle(m, r.bx))) {
        CriticalFault fault;
        if (m.take_critical_fault(0x21, r.ah, fault)) {
            if (m.raise_critical(fault) == critical_answer_fail) return dos_fail(r, dos_fail_on_critical);
        }
    }
    if (dos_process_service(m, r)) return;
    if (dos_console_service(m, r)) return;
    if (dos_file_service(m, r)) return;
    dos_fail(r, dos_invalid_function);
}

}  // namespace virt
