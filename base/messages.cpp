// The texts of the run-time errors and of the other messages, by number.
#include "base/run_error.h"

namespace {

struct Message {
    uint16_t number;
    const char* text;
};

// The table is searched by number, not indexed, so gaps such as the one from 7 to 11 need no
// filler entries and the order is free. Should a number stand here twice, the earlier entry would
// win.
constexpr Message messages[] = {
    {error_illegal_function_call, "Illegal function call"},
    {error_overflow, "Overflow"},
    {error_out_of_memory, "Out of memory"},
    {error_division_by_zero, "Division by zero"},
    {error_out_of_string_space, "Out of string space"},
    {error_string_formula_too_complex, "String formula too complex"},
    {error_device_timeout, "Device timeout"},
    {error_device_fault, "Device fault"},
    {error_out_of_paper, "Out of paper"},
    {error_field_overflow, "FIELD overflow"},
    {error_bad_file_name_or_number, "Bad file name or number"},
    {error_file_not_found, "File not found"},
    {error_bad_file_mode, "Bad file mode"},
    {error_file_already_open, "File already open"},
    {error_device_io, "Device I/O error"},
    {error_disk_full, "Disk full"},
    {error_input_past_end, "Input past end of file"},
    {error_bad_record_number, "Bad record number"},
    {error_too_many_files, "Too many files"},
    {error_device_unavailable, "Device unavailable"},
    {error_permission_denied, "Permission denied"},
    {error_disk_not_ready, "Disk not ready"},
    {error_disk_media, "Disk-media error"},
    {error_path_file_access, "Path/File access error"},
    {error_path_not_found, "Path not found"},
    {error_unprintable, "Unprintable error"},
    {message_redo_from_start, "Redo from start"},
    {message_hit_any_key, "Hit any key to return to system"},
    {message_in, " in "},
    {message_module, "module "},
    {message_at_address, " at address "},
    {message_break, "*Break*"},
    {message_requires_dos_2_10, "Requires DOS 2.10 or later"},
};

}  // namespace

// The first entry with the number ends the scan. When none matches, text is left as the caller had
// it, so a caller must test the result before using it; write_message in console/input.cpp does so
// and then prints nothing.
bool message_text(uint16_t number, TextView& text) {
    for (const Message& m : messages) {
        if (m.number != number) continue;
        // literal counts the bytes up to the closing zero. The view points at the string constant
        // itself, outside the string space, so it needs no temporary and stays valid when blocks
        // move.
        text = literal(m.text);
        return true;
    }
    return false;
}
