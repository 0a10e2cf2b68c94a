// What FILTMEND /? writes to standard output, for every runner.
#pragma once

#include <string>

namespace test {

// Only the version comes from the caller: with "X" the text opens "FILTMEND X: changes". The other
// literals are joined into one before the + applies, so each line needs its own CR LF, the blank
// ones too, or it would run into the next.
inline std::string expected_usage(const std::string& version) {
    return "FILTMEND " + version +
           ": changes the file-name pattern *.TXT to *.* in QBASIC.EXE\r\n"
           "(the 194,309-byte file of DOS 6.0) in the current directory.\r\n"
           "\r\n"
           "FILTMEND      warns, asks \"Do you wish to continue\" and only on Y (or y)\r\n"
           "              writes *.* and two zero bytes over the *.TXT at byte 187,504.\r\n"
           "              Save a copy of QBASIC.EXE first.\r\n"
           "FILTMEND /?   shows this text.\r\n"
           "\r\n"
           "Exit codes: 0 patched, declined, or this text; 1 not patched (no *.TXT\r\n"
           "there), an error, Ctrl-C or Ctrl-Break, or DOS older than 2.10.\r\n"
           "Needs a 386 or later and DOS 2.10 or later. MIT licence.\r\n";
}

}  // namespace test
