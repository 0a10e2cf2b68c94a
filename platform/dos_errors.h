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
// Extended errors only.
constexpr uint16_t extended_sharing_violation = 0x20;
constexpr uint16_t extended_lock_violation = 0x21;
