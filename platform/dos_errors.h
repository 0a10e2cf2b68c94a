// DOS error codes: AX after a failed call, and what function 59h reports.
#pragma once

#include <stdint.h>

constexpr uint16_t dos_invalid_function = 0x01;
constexpr uint16_t dos_file_not_found = 0x02;
constexpr uint16_t dos_path_not_found = 0x03;
constexpr uint16_t dos_no_handle_free = 0x04;
constexpr uint16_t dos_access_denied = 0x05;
constexpr uint16_t dos_invalid_handle = 0x06;
constexpr uint16_t dos_invalid_access = 0x0C;
constexpr uint16_t dos_invalid_drive = 0x0F;
constexpr uint16_t dos_fail_on_critical = 0x53;  // the critical-error handler answered "fail"
// Extended errors only.
constexpr uint16_t extended_sharing_violation = 0x20;
constexpr uint16_t extended_lock_violation = 0x21;

// Critical errors: the code in the low byte of DI at INT 24h. Function 59h
// reports 13h + code afterwards.
constexpr uint8_t critical_write_protect = 0x00;
constexpr uint8_t critical_unknown_unit = 0x01;
constexpr uint8_t critical_not_ready = 0x02;
constexpr uint8_t critical_unknown_media = 0x07;
constexpr uint8_t critical_out_of_paper = 0x09;
constexpr uint8_t critical_write_fault = 0x0A;
constexpr uint8_t critical_read_fault = 0x0B;
constexpr uint8_t critical_general_failure = 0x0C;
constexpr uint16_t extended_error_of_critical(uint8_t code) { return uint16_t(0x13 + code); }

// What a critical-error handler answers DOS.
constexpr uint8_t critical_answer_ignore = 0;
constexpr uint8_t critical_answer_fail = 3;
