/*
 * Sorts the command line into run, help, version or a usage error, and builds the texts for help
 * and version. Each option counts only when it is the sole argument; anything longer is an error
 * whose message names one offending argument. The Windows convention adds further spellings of
 * help and mentions /? in that message.
 */
#include "platform/native/command_line.h"

#include <string_view>

#include "platform/native/printable.h"
#include "version.h"

namespace native {

namespace {

// Windows' own spelling of the help, and those its users try next.
bool windows_help(std::string_view a) {
    if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) return false;
    std::string rest;
    // ASCII letters are lowered by hand, whatever the locale. /H and /Help match and so does -?,
    // but -H and -HELP do not, since the words need the slash.
    for (char c : a.substr(1)) rest += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return rest == "?" || (a[0] == '/' && (rest == "h" || rest == "help"));
}

}  // namespace

Command read_command_line(int argc, const char* const* argv, std::string& error, Convention convention) {
    bool windows = convention == Convention::windows;
    auto is = [&](int i, std::string_view a) { return i < argc && argv[i] == a; };
    // Without the Windows convention /? is no help option and ends in the usage error like an
    // unknown word.
    auto is_help = [&](int i) {
        return is(i, "--help") || is(i, "-h") || (windows && i < argc && windows_help(argv[i]));
    };
    // Covers argc 0 as well, when there is not even a program name.
    if (argc <= 1) return Command::run;
    if (argc == 2 && is_help(1)) return Command::help;
    if (argc == 2 && is(1, "--version")) return Command::version;
    if (argc == 2 && is(1, "--")) return Command::run;  // the end of the options, and none follow
    // The first argument that the line cannot have.
    bool first_known = is_help(1) || is(1, "--version") || is(1, "--");
    // argv[2] exists when it is used: a known first argument on its own has returned above. So
    // --help x and x --help both blame x, and --help --version blames --version.
    std::string_view bad = first_known ? argv[2] : argv[1];
    error = "filtmend: unexpected argument '" + printable(bad) + "'; usage: filtmend [" +
            (windows ? "/? | " : "") + "--help | --version]\n";
    return Command::usage_error;
}

std::string help_text() {
    return std::string(
               "Usage: filtmend [--help | --version]\n"
               "Changes the file-name pattern *.TXT to *.* in QBASIC.EXE (the 194,309-byte\n"
               "file of DOS 6.0) in the current directory.\n"
               "\n"
               "Run without arguments, it warns, asks \"Do you wish to continue\" and only\n"
               "on Y (or y) writes *.* and two zero bytes over the *.TXT at byte 187,504.\n"
               "Save a copy of QBASIC.EXE first. The answer is read from the terminal, or\n"
               "from standard input when that is not a terminal.\n"
               "\n"
               "  -h, --help     show this text and exit\n"
               "      --version  show the version and exit\n"
               "\n"
               "Exit status: 0 patched, declined, or this text; 1 not patched (no *.TXT\n"
               "there), an error, Ctrl-C or Ctrl-Break, or output that could not be\n"
               "written; 2 wrong arguments, a closed standard input, output or error, a\n"
               "standard input that cannot be read, two spellings of QBASIC.EXE (such as\n"
               "qbasic.exe and QBasic.exe) and neither of them that one, or a terminal\n"
               "narrower than 40 columns.\n"
               "\n"
               "filtmend ") +
           filtmend_version + "; see filtmend(1).\n";
}

std::string version_text() { return std::string("filtmend ") + filtmend_version + "\n"; }

}  // namespace native
