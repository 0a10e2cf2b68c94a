// The native program's arguments: none for a run, --help or --version.
#pragma once

#include <string>
#include <string_view>

namespace native {

enum class Command { run, help, version, usage_error };

// The arguments that a system's users type: POSIX's, and on Windows also
// /? (or -?, /h, /help, in any case) for the help.
enum class Convention { posix, windows };

// What the arguments ask for; for a usage error, the message line.
Command read_command_line(int argc, const char* const* argv, std::string& error,
                          Convention convention = Convention::posix);

std::string help_text();  // the POSIX program's, for standard output
std::string version_text();  // for standard output

}  // namespace native
