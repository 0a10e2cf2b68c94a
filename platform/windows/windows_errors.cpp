#include "platform/windows/windows_errors.h"

#include <windows.h>

#include <cstdio>

#include "platform/dos_errors.h"

namespace windows {

using namespace native;  // the parts every native program shares

namespace {

// Critical-error codes that the shared list does not name.
constexpr uint8_t critical_data_error = 0x04;         // a bad CRC
constexpr uint8_t critical_sector_not_found = 0x08;

}  // namespace

DosFailure dos_failure(uint32_t e, Transfer transfer) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
        return {DosAnswer::error, dos_file_not_found};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
        return {DosAnswer::error, dos_path_not_found};  // a folder is missing
    case ERROR_TOO_MANY_OPEN_FILES:
        return {DosAnswer::error, dos_no_handle_free};
    case ERROR_INVALID_HANDLE:
        return {DosAnswer::error, dos_invalid_handle};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return {DosAnswer::short_write, 0};  // DOS writes what fits and says nothing
    case ERROR_WRITE_PROTECT:
        return {DosAnswer::critical, critical_write_protect};
    case ERROR_BAD_UNIT:
        return {DosAnswer::critical, critical_unknown_unit};
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
        return {DosAnswer::critical, critical_not_ready};
    case ERROR_CRC:
        return {DosAnswer::critical, critical_data_error};
    case ERROR_SECTOR_NOT_FOUND:
        return {DosAnswer::critical, critical_sector_not_found};
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
        return {DosAnswer::critical, critical_unknown_media};
    case ERROR_WRITE_FAULT:
        return {DosAnswer::critical, critical_write_fault};
    case ERROR_READ_FAULT:
        return {DosAnswer::critical, critical_read_fault};
    // One Windows code serves both directions here, so the transfer decides: writing gives the
    // write fault, anything else the read fault.
    case ERROR_IO_DEVICE:
        return {DosAnswer::critical,
                transfer == Transfer::writing ? critical_write_fault : critical_read_fault};
    case ERROR_GEN_FAILURE:
        return {DosAnswer::critical, critical_general_failure};
    default:
        // ERROR_ACCESS_DENIED, the sharing and lock violations and whatever
        // else refuses the file.
        return {DosAnswer::error, dos_access_denied};
    }
}

// Both violations leave dos_failure as dos_access_denied, so only the Windows code can still tell
// them apart. An e of 0 hands dos_code back unchanged.
uint16_t extended_dos_error(uint32_t e, uint16_t dos_code) {
    if (e == ERROR_SHARING_VIOLATION) return extended_sharing_violation;
    if (e == ERROR_LOCK_VIOLATION) return extended_lock_violation;
    return dos_code;
}

const char* error_text(uint32_t e) {
    // One buffer serves every call: the next call overwrites the text, so copy it first, and keep
    // calls to one thread at a time.
    static char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e,
                             MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    // No English text may be installed; language 0 lets the system choose another.
    if (n == 0)
        n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e, 0, text,
                           sizeof text, nullptr);
    if (n == 0) {
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(e));
        return text;
    }
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    // "Access is denied." with CR LF is 19 characters; the loop leaves n at 16, so a caller can
    // continue the sentence.
    text[n] = 0;
    return text;
}

}  // namespace windows
