#include "tests/support/stage.h"

#include <deque>
#include <stdexcept>

#include "platform/dos_errors.h"
#include "platform/virtual/memory_drive.h"

namespace test {

namespace {

void stage_fault(virt::Machine& m, const std::string& fault) {
    virt::CriticalFault critical;
    critical.ah = 0x40;
    critical.writing = true;
    if (fault == "write-protect-at-write") {
        critical.code = 0x00;
    } else if (fault == "not-ready-at-write") {
        critical.code = 0x02;
    } else if (fault == "write-protected-floppy") {
        // A real kernel's buffers take the write; the floppy refuses them.
        if (!m.disk_buffers) m.use_disk_buffers();
        m.disk_buffers->refusal = critical_write_protect;
        return;
    } else if (fault == "record-sector-fails") {
        // The sector under the record goes bad: every write of it fails.
        if (!m.disk_buffers) m.use_disk_buffers();
        m.disk_buffers->refusal = critical_general_failure;
        return;
    } else if (fault.rfind("critical-at-write ", 0) == 0) {
        critical.code = uint8_t(std::stoul(fault.substr(18), nullptr, 16));
    } else if (fault.rfind("critical-at-read ", 0) == 0) {
        critical.ah = 0x3F;
        critical.writing = false;
        critical.code = uint8_t(std::stoul(fault.substr(17), nullptr, 16));
    } else if (fault == "path-not-found-at-open") {
        m.disk.faults.push_back({virt::DriveOperation::open, dos_path_not_found});
        return;
    } else if (fault == "current-directory-fails") {
        m.disk.faults.push_back({virt::DriveOperation::current_directory, dos_invalid_drive});
        return;
    } else if (fault == "device-info-fails") {
        m.device_info_fails = true;
        return;
    } else if (fault == "disk-full") {
        m.disk.free_space = 0;
        return;
    } else if (fault == "shared-by-another-program") {
        m.disk.hold("QBASIC.EXE", virt::Holding::deny_all);
        return;
    } else {
        throw std::runtime_error("unknown fault " + fault);
    }
    m.critical_faults.push_back(critical);
}

// Keys past what the BIOS buffer holds arrive as the program takes them, as
// a paste or a fast typist keeps a PC's buffer filled. They go in as the
// DOS runners' KEYS puts them (INT 16h 05h): a Ctrl-Break word without the
// BIOS's break flag, which only a pressed Ctrl-Break sets.
void stage_keys(virt::Machine& m, const std::vector<uint16_t>& keys) {
    constexpr size_t bios_buffer = 15;
    std::deque<uint16_t> rest(keys.begin(), keys.end());
    auto fill = [](virt::Machine& vm, std::deque<uint16_t>& rest) {
        for (; !rest.empty() && vm.key_buffer.size() < bios_buffer; rest.pop_front()) vm.key_buffer.push_back(rest.front());
    };
    fill(m, rest);
    if (rest.empty()) return;
    m.poll_keys = [rest, fill](virt::Machine& vm, bool wait) mutable {
        fill(vm, rest);
        if (wait && vm.key_buffer.empty()) throw virt::KeyboardExhausted{};
    };
}

virt::Adapter adapter(const std::string& name) {
    if (name == "mda") return virt::Adapter::mda;
    if (name == "cga") return virt::Adapter::cga;
    if (name == "ega") return virt::Adapter::ega;
    return virt::Adapter::vga;
}

}  // namespace

void stage(virt::Machine& m, const Scenario& s) {
    if (s.display) m.set_display(adapter(s.display->adapter), s.display->mode, s.display->rows);
    // Where DOS loads the program: digits that a report must get right.
    m.psp_segment = 0x9FA0;
    // The command tail as COMMAND.COM passes it, from the blank after the
    // program's name, into the program segment prefix just placed.
    if (!s.arguments.empty()) m.set_command_tail(" " + s.arguments);
    m.dos_major = s.dos_major;
    m.dos_minor = s.dos_minor;
    for (const ScenarioFile& f : s.files) {
        if (f.folder) m.disk.add_folder(f.name);
        else m.disk.add_file(f.name, f.bytes(), f.read_only);
    }
    stage_keys(m, s.keys);
    for (uint16_t key : s.keys_later) m.type_later({key});
    // Keys pressed once the screen shows something come, on the model, as
    // the program waits.
    for (const Step& step : s.steps)
        if (step.kind == Step::press)
            for (uint16_t key : step.keys) m.type_later({key});
    m.redirected_file_drive = uint8_t(s.redirected_drive - 'A');
    if (s.stdin_bytes) m.redirect_stdin(*s.stdin_bytes);
    if (s.stdout_redirected) m.redirect_stdout();
    // NUL reads a byte of 0 each time; AUX with no serial port behind it
    // fails every transfer with a critical error.
    auto device = [&m](const std::string& name) {
        if (name == "NUL") return virt::HandleKind::null_device;
        if (name == "AUX") return virt::HandleKind::failing_device;
        if (name == "AUX silent") return virt::HandleKind::silent_device;
        if (name == "AUX not-ready") {
            m.device_failure = critical_not_ready;
            return virt::HandleKind::failing_device;
        }
        throw std::runtime_error("no modelled device " + name);
    };
    if (s.stdin_device) m.connect(0, device(*s.stdin_device));
    m.device_sends = s.device_sends;
    if (s.stdout_device) m.connect(1, device(*s.stdout_device));
    bool msdos = false;
    for (const std::string& way : s.kernel) {
        if (way == "buffers") m.use_disk_buffers();
        else if (way == "breaks") m.kernel_breaks = true;
        else if (way == "msdos") msdos = true;
        else throw std::runtime_error("unknown kernel way " + way);
    }
    for (const std::string& fault : s.faults) stage_fault(m, fault);
    m.msdos_kernel = msdos;
    if (msdos && m.disk_buffers) m.disk_buffers->fail_answered_close = true;
}

std::optional<std::vector<uint8_t>> file_bytes(virt::Machine& m, const std::string& name) {
    return m.disk.bytes(name);
}

bool exists(virt::Machine& m, const std::string& name) { return m.disk.exists(name); }

}  // namespace test
