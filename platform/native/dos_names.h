// DOS names on a host folder: how a full DOS path of drive C splits into
// steps, and which host name a DOS name stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace native {

struct DosPath {
    std::vector<std::string> folders;  // from the root of drive C, "." and ".." resolved
    std::string name;                  // the last step
};

// Splits "C:\DIR\NAME.EXT" (the drive is optional, '/' separates too).
// Gives 0, or the DOS error code: 3 for another drive, an empty step, a
// step above the root or a bad folder name, 2 for a bad file name.
uint16_t split_dos_path(std::string_view path, DosPath& out);

// A name as DOS stores it: ASCII letters in upper case, other bytes kept.
std::string dos_upper(std::string_view name);

// The host name that a DOS name means among a folder's names: the exact
// upper-case name if it is there, else the first in byte order that is
// equal ignoring ASCII case. No extension is added or dropped.
std::optional<std::string> match_host_name(std::string_view dos_name,
                                           const std::vector<std::string>& host_names);

}  // namespace native
