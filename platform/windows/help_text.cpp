/*
 * Builds the usage text as one string ending in the version line; main.cpp's show() puts a CR
 * before each LF, so a "\r\n" here would go out as CR CR LF.
 */
#include "platform/windows/help_text.h"

#include "version.h"

namespace windows {

// The 40 columns and the exit codes repeat narrowest_console and the return values in main.cpp, so
// they must change together.
std::string help_text() {
    // Adjacent literals merge before + applies; std::string makes + append even a plain character
    // array.
    return std::string(
               "Usage: filtmend [/? | --help | --version]\n"
               "Changes the file-name pattern *.TXT to *.* in QBASIC.EXE (the 194,309-byte\n"
               "file of DOS 6.0) in the current folder.\n"
               "\n"
               "Run without arguments, it warns, asks \"Do you wish to continue\" and only\n"
               "on Y (or y) writes *.* and two zero bytes over the *.TXT at byte 187,504.\n"
               "Save a copy of QBASIC.EXE first. The answer is typed in the console, or\n"
               "read from standard input when that is a file or a pipe (echo Y| filtmend).\n"
               "\n"
               "  /?, --help     show this text and exit\n"
               "      --version  show the version and exit\n"
               "\n"
               "Exit code: 0 patched, declined, or this text; 1 not patched (no *.TXT\n"
               "there), an error, Ctrl-C or Ctrl-Break, or output that could not be\n"
               "written; 2 a wrong argument, no standard input, output or error, or a\n"
               "console narrower than 40 columns.\n"
               "\n"
               "filtmend ") +
           filtmend_version + "; see FILTMEND.TXT.\n";
}

}  // namespace windows
