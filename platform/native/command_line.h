// The native program's arguments: none for a run, --help or --version.
#pragma once

#include <string>
#include <string_view>

namespace native {

enum class Command { run, help, version, usage_error };

// What the arguments ask for; for a usage error, the message line.
Command read_command_line(int argc, const char* const* argv, std::string& error);

// For standard output; manual: where the full manual is.
std::string help_text(std::string_view manual = "filtmend(1)");
std::string version_text();  // for standard output

}  // namespace native
