// Files of fixed-length records: the table of open files, the open with its
// checks and retries, fields over the record buffer, the record transfers
// and the closes. Every DOS failure becomes a run-time error here.
#include "patch/record_file.h"

#include "base/run_error.h"
#include "base/string_space.h"
#include "platform/dos_errors.h"
#include "platform/services.h"
#include "runtime/program.h"

namespace {

// DOS gives a program 20 handles, five of them standard: no more files than
// this can be open at once.
constexpr uint8_t max_open_files = 15;
constexpr uint16_t default_record_length = 128;
constexpr uint16_t path_size = 128;

struct RecordFile {
    uint16_t handle;
    uint16_t record_length;
    Text buffer;       // record_length bytes in the string space
    uint16_t opening;  // fields bound to this opening carry the same mark
};

// An entry of the table of open files, keyed by file number (0: free).
struct FileEntry {
    uint8_t number;
    RecordFile file;
};

// Everything the record files keep during a run, in one value that
// record_files_start replaces whole.
struct RecordFiles {
    FileEntry table[max_open_files];
    uint16_t last_opening;
    FileEntry* closing;  // the entry whose handle is being closed, for the release hook
};
RecordFiles files;

FileEntry* find(int16_t number) {
    if (number < 1 || number > 255) return nullptr;
    for (FileEntry& e : files.table)
        if (e.number == number) return &e;
    return nullptr;
}

FileEntry* free_entry() {
    for (FileEntry& e : files.table)
        if (e.number == 0) return &e;
    return nullptr;
}

// Gives up the number and the buffer; the fields bound to this opening
// read as empty texts from now on.
void release(FileEntry& e) {
    space_release(e.file.buffer);
    e = FileEntry{};
}

DosResult close_handle(FileEntry& e) {
    files.closing = &e;
    DosResult result = dos_close(e.file.handle);
    files.closing = nullptr;
    return result;
}

[[noreturn]] void raise_access_verdict() {
    raise_run_error(sharing_violation() ? error_permission_denied : error_path_file_access);
}

// The record reaches the disk before anything can be told of it: a kernel
// keeps written bytes in its buffers, and a disk that refuses them fails
// only when they are flushed. Closing a duplicate of the handle flushes the
// file on every DOS from 2.0 on; the file itself stays open.
void commit(uint16_t handle) {
    DosResult duplicate = dos_duplicate(handle);
    if (!duplicate.ok()) raise_access_verdict();
    if (!dos_close(uint16_t(duplicate.value)).ok()) raise_access_verdict();
}

void close_file(FileEntry& e) {
    DosResult result = close_handle(e);
    release(e);
    if (!result.ok()) raise_access_verdict();
}

// The current drive and its current directory, then the name in upper
// case; no extension is added. A name that DOS could not take as part of a
// path (a byte 0, too long) is a bad file name.
void resolve_name(TextView name, char (&path)[path_size]) {
    uint8_t drive = dos_current_drive();
    char directory[64];
    if (!dos_current_directory(uint8_t(drive + 1), directory).ok()) raise_run_error(error_device_unavailable);
    uint16_t n = 0;
    path[n++] = char('A' + drive);
    path[n++] = ':';
    path[n++] = '\\';
    for (uint16_t i = 0; i < sizeof directory && directory[i]; ++i) path[n++] = directory[i];
    if (path[n - 1] != '\\') path[n++] = '\\';
    if (name.length >= path_size - n) raise_run_error(error_bad_file_name_or_number);
    for (uint16_t i = 0; i < name.length; ++i) {
        uint8_t c = name.data[i];
        if (c == 0) raise_run_error(error_bad_file_name_or_number);
        path[n++] = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    path[n] = 0;
}

// Reading and writing first; on "access denied" writing only, then reading
// only. The file is never created.
uint16_t open_handle(const char* path) {
    constexpr OpenAccess tries[3] = {OpenAccess::read_write, OpenAccess::write, OpenAccess::read};
    for (uint8_t i = 0;; ++i) {
        DosResult result = dos_open(path, tries[i]);
        if (result.ok()) return result.value;
        switch (result.error) {
        case dos_file_not_found:
            raise_run_error(error_file_not_found);
        case dos_path_not_found:
            raise_run_error(error_path_not_found);
        case dos_access_denied:
            if (i == 2) raise_access_verdict();
            break;
        default:
            raise_run_error(error_path_file_access);
        }
    }
}

// Steps shared by reading and writing: the checks and the file pointer.
FileEntry& seek_record(int16_t file_number, int32_t record) {
    if (record <= 0) raise_run_error(error_bad_record_number);
    FileEntry* e = find(file_number);
    if (!e) raise_run_error(error_bad_file_name_or_number);
    const RecordFile& f = e->file;
    uint32_t index = uint32_t(record) - 1;
    if (index > 0xFFFFFFFFu / f.record_length) raise_run_error(error_bad_record_number);
    if (!dos_seek(f.handle, index * f.record_length).ok()) raise_run_error(error_bad_record_number);
    return *e;
}

const RecordFile* bound_file(const RecordField& field) {
    if (field.file_number == 0) return nullptr;
    const FileEntry* e = find(field.file_number);
    if (!e || e->file.opening != field.opening) return nullptr;
    return &e->file;
}

}  // namespace

void record_files_start() {
    files = RecordFiles{};
}

// A critical error abandoned a close: the handle is closed once more,
// unchecked, and the file given up.
void release_interrupted() {
    FileEntry* e = files.closing;
    if (!e) return;
    files.closing = nullptr;
    (void)dos_close(e->file.handle);
    release(*e);
}

void open_record_file(TextView name, int16_t file_number, int16_t record_length) {
    if (name.length == 0) raise_run_error(error_bad_file_name_or_number);
    char path[path_size];
    resolve_name(name, path);
    if (file_number < 1 || file_number > 255) raise_run_error(error_bad_file_name_or_number);
    if (find(file_number)) raise_run_error(error_file_already_open);
    if (record_length == -1) record_length = int16_t(default_record_length);
    else if (record_length <= 0) raise_run_error(error_illegal_function_call);
    // As when DOS has no handle free.
    FileEntry* e = free_entry();
    if (!e) raise_run_error(error_path_file_access);

    e->file.handle = open_handle(path);
    if (!space_allocate(e->file.buffer, uint16_t(record_length))) {
        (void)close_handle(*e);  // what is told is the memory
        release(*e);
        raise_run_error(error_out_of_memory);
    }
    __builtin_memset(e->file.buffer.data, 0, uint16_t(record_length));
    e->file.record_length = uint16_t(record_length);
    if (++files.last_opening == 0) ++files.last_opening;
    e->file.opening = files.last_opening;
    e->number = uint8_t(file_number);

    // A disk file needs nothing more; the answer is not used.
    (void)dos_device_info(e->file.handle);
}

void bind_fields(int16_t file_number, const FieldBinding* bindings, uint8_t count) {
    FileEntry* e = find(file_number);
    if (!e) raise_run_error(error_bad_file_mode);
    uint16_t offset = 0;
    uint16_t remaining = e->file.record_length;
    for (uint8_t i = 0; i < count; ++i) {
        int16_t width = bindings[i].width;
        if (width < 0) raise_run_error(error_illegal_function_call);
        if (uint16_t(width) > remaining) raise_run_error(error_field_overflow);
        remaining = uint16_t(remaining - width);
        RecordField& field = *bindings[i].field;
        field = RecordField{};
        if (width == 0) continue;  // reads as an empty text, tied to no file
        field = {e->number, offset, uint16_t(width), e->file.opening};
        offset = uint16_t(offset + width);
    }
}

void get_record(int16_t file_number, int32_t record) {
    RecordFile& f = seek_record(file_number, record).file;
    DosResult result = dos_read(f.handle, f.buffer.data, f.record_length);
    if (!result.ok()) raise_access_verdict();
    // Past the end of the file the record reads as zeros.
    uint16_t got = result.value < f.record_length ? result.value : f.record_length;
    __builtin_memset(f.buffer.data + got, 0, uint16_t(f.record_length - got));
}

void put_record(int16_t file_number, int32_t record) {
    FileEntry& e = seek_record(file_number, record);
    const RecordFile& f = e.file;
    DosResult result = dos_write(f.handle, f.buffer.data, f.record_length);
    if (!result.ok()) raise_access_verdict();
    if (result.value < f.record_length) {
        // A full disk: what DOS wrote stays, the file is given up; what
        // is told is the full disk.
        (void)close_handle(e);
        release(e);
        raise_run_error(error_disk_full);
    }
    commit(f.handle);
}

void close_all_files() {
    for (FileEntry& e : files.table)
        if (e.number) close_file(e);
}

TextView field_text(const RecordField& field) {
    const RecordFile* f = bound_file(field);
    if (!f) return {nullptr, 0};
    return {f->buffer.data + field.offset, field.width};
}

void field_store(const RecordField& field, TextView source) {
    const RecordFile* f = bound_file(field);
    if (!f) return;
    uint8_t* place = f->buffer.data + field.offset;
    uint16_t n = source.length < field.width ? source.length : field.width;
    if (n) __builtin_memmove(place, source.data, n);
    __builtin_memset(place + n, ' ', uint16_t(field.width - n));
}

