// The texts that the program must show, as its users read them.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

inline const std::string warning_1 = "You should have saved QBASIC.EXE, possibly as QBASIC.SAV.";
inline const std::string warning_2 = "If you have, press Y and enter to continue, any other key to abort.";
inline const std::string prompt = "Do you wish to continue? ";
inline const std::string redo = "Redo from start";
inline const std::string success = "The patch was successful, QBASIC.EXE was changed.";
inline const std::string abort_1 = "QBASIC.EXE did not contain the expected *. TXT in the right place.";
inline const std::string abort_2 = "QBASIC.EXE must be from DOS 6.0 and should be 194,309 bytes long.";
inline const std::string abort_3 = "The effort was aborted, no change was made.";
inline const std::string break_text = "*Break*";
inline const std::string hit_any_key = "Hit any key to return to system";
inline const std::string old_dos = "Requires DOS 2.10 or later";
// After the message of a run-time error; the four digits of the offset
// are the program's own and are not compared.
inline const std::string location = " in module FILTMEND at address 1010:";

inline std::string error_text(uint16_t n) {
    switch (n) {
    case 5: return "Illegal function call";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
    }
}

}  // namespace fuzz
