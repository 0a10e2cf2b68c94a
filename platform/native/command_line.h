// The native program's arguments: none for a run, --help or --version.
#pragma once

#include <string>

namespace host {

enum class Command { run, help, version, usage_error };

// What the arguments ask for; for a usage error, the message line.
Command read_command_line(int argc, const char* const* argv, std::string& error);

std::string help_text();     // for standard output
std::string version_text();  // for standard output

}  // namespace host
