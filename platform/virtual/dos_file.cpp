// The modelled DOS's file services: current drive and directory, and the
// handle calls on files of the drive. The standard handles' reads, writes
// and device information are dos.cpp's.
#include <algorithm>
#include <string>

#include "platform/dos_errors.h"
#include "platform/virtual/machine.h"

namespace virt {

namespace {

constexpr uint8_t drive_c = 2;
// A file on drive C: bits 0-5 the drive, bit 7 clear.
constexpr uint16_t info_file_on_c = 0x0002;
constexpr size_t max_path = 128;

void fail(Machine& m, pc::Regs& r, uint16_t code) {
    m.extended_error = code;
    dos_fail(r, code);
}

// A failure reported by the drive, which may know the extended error better.
void drive_fail(Machine& m, pc::Regs& r, uint16_t code) {
    m.extended_error = m.drive->extended_error(code);
    dos_fail(r, code);
}

std::string path_at(Machine& m, uint16_t segment, uint16_t offset) {
    std::string path;
    for (uint16_t i = 0; i < max_path; ++i) {
        uint8_t c = *m.at(segment, uint16_t(offset + i));
        if (!c) break;
        path += char(c);
    }
    return path;
}

int free_handle(Machine& m) {
    for (size_t h = 0; h < m.handles.size(); ++h)
        if (m.handles[h].kind == HandleKind::closed) return int(h);
    return -1;
}

Handle* disk_handle(Machine& m, uint16_t h) {
    if (h >= m.handles.size() || m.handles[h].kind != HandleKind::disk_file) return nullptr;
    return &m.handles[h];
}

void current_directory(Machine& m, pc::Regs& r) {
    uint8_t drive = r.dl == 0 ? m.current_drive : uint8_t(r.dl - 1);
    if (drive != drive_c) return fail(m, r, dos_invalid_drive);
    std::string path;
    if (uint16_t e = m.drive->current_directory(path)) return drive_fail(m, r, e);
    uint8_t* out = m.at(r.ds, r.si);
    size_t n = std::min<size_t>(path.size(), 63);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(path[i]);
    out[n] = 0;
    dos_ok(r);
    r.ax = 0x0100;
}

// 3Ch and 3Dh: the lowest free handle gets the drive's file.
void open_or_create(Machine& m, pc::Regs& r, bool create) {
    int h = free_handle(m);
    if (h < 0) return fail(m, r, dos_no_handle_free);
    std::string path = path_at(m, r.ds, r.dx);
    int file = -1;
    uint16_t e = create ? m.drive->create(path, file) : m.drive->open(path, OpenAccess(r.al & 0x07), file);
    if (e) return drive_fail(m, r, e);
    m.handles[size_t(h)] = {HandleKind::disk_file, file};
    dos_ok(r);
    r.ax = uint16_t(h);
}

// Another handle holds the same open file.
bool shared(const Machine& m, const Handle& h) {
    for (const Handle& other : m.handles)
        if (other.kind == HandleKind::disk_file && other.open_file == h.open_file) return true;
    return false;
}

// Closing one of several handles of a file only commits it; the last
// closes it. The handle is given up first, so a critical error in the
// close leaves none behind.
void close_handle(Machine& m, pc::Regs& r) {
    if (r.bx >= m.handles.size() || m.handles[r.bx].kind == HandleKind::closed)
        return fail(m, r, dos_invalid_handle);
    Handle h = m.handles[r.bx];
    m.handles[r.bx] = Handle{};
    if (h.kind == HandleKind::disk_file) {
        uint16_t e = shared(m, h) ? m.drive->flush(h.open_file) : m.drive->close(h.open_file);
        if (e) {
            m.handles[r.bx] = h;
            return drive_fail(m, r, e);
        }
    }
    dos_ok(r);
}

void duplicate_handle(Machine& m, pc::Regs& r) {
    if (r.bx >= m.handles.size() || m.handles[r.bx].kind == HandleKind::closed)
        return fail(m, r, dos_invalid_handle);
    int h = free_handle(m);
    if (h < 0) return fail(m, r, dos_no_handle_free);
    m.handles[size_t(h)] = m.handles[r.bx];
    dos_ok(r);
    r.ax = uint16_t(h);
}

void transfer(Machine& m, pc::Regs& r, bool writing) {
    Handle* h = disk_handle(m, r.bx);
    if (!h) return fail(m, r, dos_invalid_handle);
    uint8_t* data = m.at(r.ds, r.dx);
    uint16_t done = 0;
    uint16_t e = writing ? m.drive->write(h->open_file, data, r.cx, done)
                         : m.drive->read(h->open_file, data, r.cx, done);
    if (e) return drive_fail(m, r, e);
    dos_ok(r);
    r.ax = done;
}

void seek(Machine& m, pc::Regs& r) {
    Handle* h = disk_handle(m, r.bx);
    if (!h) return fail(m, r, dos_invalid_handle);
    if (r.al != 0) return fail(m, r, dos_invalid_function);  // only from the start
    uint32_t position = uint32_t(r.cx) << 16 | r.dx;
    if (uint16_t e = m.drive->seek(h->open_file, position)) return drive_fail(m, r, e);
    dos_ok(r);
    r.dx = uint16_t(position >> 16);
    r.ax = uint16_t(position);
}

void device_info(Machine& m, pc::Regs& r) {
    if (!disk_handle(m, r.bx)) return fail(m, r, dos_invalid_handle);
    dos_ok(r);
    r.dx = info_file_on_c;
    r.ax = r.dx;
}

}  // namespace

bool dos_file_service(Machine& m, pc::Regs& r) {
    if (!m.drive) return false;
    switch (r.ah) {
    case 0x19:
        r.al = m.current_drive;
        return true;
    case 0x47:
        current_directory(m, r);
        return true;
    case 0x3C:
        open_or_create(m, r, true);
        return true;
    case 0x3D:
        open_or_create(m, r, false);
        return true;
    case 0x3E:
        close_handle(m, r);
        return true;
    case 0x3F:
        transfer(m, r, false);
        return true;
    case 0x40:
        transfer(m, r, true);
        return true;
    case 0x42:
        seek(m, r);
        return true;
    case 0x45:
        duplicate_handle(m, r);
        return true;
    case 0x44:
        if (r.al != 0x00) return false;
        device_info(m, r);
        return true;
    default:
        return false;
    }
}

}  // namespace virt
