#include "platform/windows/windows_drive.h"

#include <windows.h>

#include "platform/dos_errors.h"
#include "platform/native/cp437.h"
#include "platform/native/dos_names.h"
#include "platform/windows/run_guard.h"
#include "platform/windows/windows_errors.h"

namespace windows {

using namespace native;  // the parts every native program shares

namespace {

// Others may read the file while the program has it, never write it: a
// writer that holds it already makes the open a sharing violation, and so
// does a reader that lets no one write.
constexpr DWORD share_mode = FILE_SHARE_READ;

DWORD access_rights(OpenAccess access) {
    switch (access) {
    case OpenAccess::read:
        return GENERIC_READ;
    case OpenAccess::write:
        return GENERIC_WRITE;
    default:
        return GENERIC_READ | GENERIC_WRITE;
    }
}

// One code point of UTF-8 text; the glyphs of the PC's character set are all
// in the Basic Multilingual Plane.
wchar_t decode_utf8(std::string_view s) {
    auto b = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
    if (s.size() == 1) return wchar_t(b(0));
    if (s.size() == 2) return wchar_t((b(0) & 0x1F) << 6 | (b(1) & 0x3F));
    return wchar_t((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
}

// A call that changes the file: a Ctrl-C or a closing console waits for its
// end. Only the call itself: a critical error raised afterwards may never
// come back. GetLastError survives the guard's release.
template <typename Call>
bool guarded(Call call) {
    enter_run_guard();
    bool ok = call();
    DWORD error = GetLastError();
    leave_run_guard();
    SetLastError(error);
    return ok;
}

}  // namespace

std::wstring wide_from_pc(const std::string& bytes) {
    std::wstring out;
    for (unsigned char c : bytes) out += c < 0x80 ? wchar_t(c) : decode_utf8(cp437_glyph(c));
    return out;
}

WindowsDrive::WindowsDrive(std::wstring root, CriticalRaiser raise)
    : root_(std::move(root)), raise_(std::move(raise)) {}

WindowsDrive::~WindowsDrive() {
    for (const OpenFile& f : files_)
        if (f.handle) CloseHandle(f.handle);
}

uint16_t WindowsDrive::fail(uint32_t e, Transfer transfer, bool& ignored) {
    last_error_ = e;
    return dos_code_for(dos_failure(e, transfer), transfer, raise_, ignored);
}

uint16_t WindowsDrive::fail(uint32_t e, Transfer transfer) {
    bool ignored;
    uint16_t code = fail(e, transfer, ignored);
    return ignored ? dos_access_denied : code;
}

uint16_t WindowsDrive::fail_to_store(uint32_t e) {
    // A full disk there has no short count to tell: the bytes are lost, as
    // with a buffer DOS cannot write out.
    if (dos_failure(e, Transfer::writing).answer == DosAnswer::short_write) e = ERROR_WRITE_FAULT;
    return fail(e, Transfer::writing);
}

uint16_t WindowsDrive::extended_error(uint16_t code) {
    uint16_t extended = extended_dos_error(last_error_, code);
    last_error_ = 0;
    return extended;
}

uint16_t WindowsDrive::windows_path(const std::string& dos_path, std::wstring& out) {
    DosPath p;
    if (uint16_t code = split_dos_path(dos_path, p)) return code;
    // DOS stores names in upper case; Windows finds them in any case.
    out = root_;
    for (const std::string& folder : p.folders) out += L"\\" + wide_from_pc(dos_upper(folder));
    out += L"\\" + wide_from_pc(dos_upper(p.name));
    return 0;
}

uint16_t WindowsDrive::open_handle(const std::wstring& path, uint32_t access, uint32_t disposition,
                                   Transfer transfer, void*& handle) {
    handle = nullptr;
    // DOS refuses to write a file with the read-only attribute. Windows
    // does too, but not Wine for the Unix superuser.
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                     !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if ((access & GENERIC_WRITE) && read_only) return dos_access_denied;
    auto create = [&](DWORD rights, DWORD& error) {
        RunGuard guard;  // a create cuts the file
        HANDLE h = CreateFileW(path.c_str(), rights, share_mode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
        return h;
    };
    DWORD error;
    if (access == GENERIC_READ && !read_only) {
        // DOS opens in compatibility mode, which another program's hold on
        // the file refuses whatever the access asked: one that keeps writers
        // out (a reader denying them) makes a read a sharing violation too.
        // Only a refusal of writing itself lets the read through.
        HANDLE probe = create(GENERIC_READ | GENERIC_WRITE, error);
        if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
        else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return fail(error, transfer);
    }
    HANDLE h = create(access, error);
    if (h == INVALID_HANDLE_VALUE) return fail(error, transfer);
    if (GetFileType(h) != FILE_TYPE_DISK) {
        // A device name (CON, NUL, COM1, ...) is no file of this drive.
        CloseHandle(h);
        return dos_access_denied;
    }
    handle = h;
    return 0;
}

int WindowsDrive::add_file(OpenFile f) {
    for (size_t i = 0; i < files_.size(); ++i)
        if (!files_[i].handle) {
            files_[i] = f;
            return int(i);
        }
    files_.push_back(f);
    return int(files_.size() - 1);
}

WindowsDrive::OpenFile* WindowsDrive::file_at(int file) {
    if (file < 0 || size_t(file) >= files_.size() || !files_[size_t(file)].handle) return nullptr;
    return &files_[size_t(file)];
}

uint16_t WindowsDrive::current_directory(std::string& path) {
    path.clear();
    return 0;
}

uint16_t WindowsDrive::open(const std::string& path, OpenAccess access, int& file) {
    last_error_ = 0;
    if (before_open) before_open();
    std::wstring name;
    if (uint16_t code = windows_path(path, name)) return code;
    OpenFile f;
    f.access = access;
    f.name = path.substr(path.find_last_of(":\\") + 1);
    // A folder does not open without backup semantics: DOS refuses it too.
    if (uint16_t code = open_handle(name, access_rights(access), OPEN_EXISTING, Transfer::reading, f.handle))
        return code;
    file = add_file(f);
    return 0;
}

uint16_t WindowsDrive::create(const std::string& path, int& file) {
    last_error_ = 0;
    if (before_open) before_open();
    std::wstring name;
    if (uint16_t code = windows_path(path, name)) return code;
    OpenFile f;
    f.access = OpenAccess::read_write;
    f.name = path.substr(path.find_last_of(":\\") + 1);
    // A read-only file is refused (access denied), as DOS refuses it.
    if (uint16_t code =
            open_handle(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, Transfer::writing, f.handle))
        return code;
    file = add_file(f);
    return 0;
}

uint16_t WindowsDrive::close(int file) {
    last_error_ = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    HANDLE h = f->handle;
    f->handle = nullptr;
    if (!guarded([&] { return CloseHandle(h) != 0; })) return fail_to_store(GetLastError());
    return 0;
}

uint16_t WindowsDrive::flush(int file) {
    last_error_ = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (f->access == OpenAccess::read) return 0;  // nothing of it was written
    // A disk that refuses the cached bytes fails here, as it would at the close.
    if (!FlushFileBuffers(f->handle)) return fail_to_store(GetLastError());
    return 0;
}

uint16_t WindowsDrive::read(int file, uint8_t* data, uint16_t count, uint16_t& done) {
    last_error_ = 0;
    done = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (f->access == OpenAccess::write) return dos_access_denied;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(f->handle, data + done, DWORD(count - done), &n, nullptr)) {
            bool ignored;
            uint16_t code = fail(GetLastError(), Transfer::reading, ignored);
            if (ignored) done = count;
            return code;
        }
        if (n == 0) break;
        done = uint16_t(done + n);
    }
    return 0;
}

uint16_t WindowsDrive::write(int file, const uint8_t* data, uint16_t count, uint16_t& done) {
    last_error_ = 0;
    done = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    if (f->access == OpenAccess::read) return dos_access_denied;
    bool ignored;
    if (count == 0) {
        // DOS: a write of no bytes cuts or extends the file at the pointer.
        if (!guarded([&] { return SetEndOfFile(f->handle) != 0; })) return fail(GetLastError(), Transfer::writing);
        return 0;
    }
    while (done < count) {
        DWORD n = 0;
        if (!guarded([&] { return WriteFile(f->handle, data + done, DWORD(count - done), &n, nullptr) != 0; })) {
            uint16_t code = fail(GetLastError(), Transfer::writing, ignored);
            if (done > 0) changed_ = f->name;
            if (ignored) done = count;
            return code;
        }
        if (n == 0) break;
        done = uint16_t(done + n);
    }
    if (done > 0) changed_ = f->name;
    return 0;
}

uint16_t WindowsDrive::seek(int file, uint32_t position) {
    last_error_ = 0;
    OpenFile* f = file_at(file);
    if (!f) return dos_invalid_handle;
    LARGE_INTEGER at;
    at.QuadPart = position;
    if (!SetFilePointerEx(f->handle, at, nullptr, FILE_BEGIN)) return fail(GetLastError(), Transfer::reading);
    return 0;
}

}  // namespace windows
