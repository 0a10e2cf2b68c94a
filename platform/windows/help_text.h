// filtmend.exe's help (/?, --help): the console and folders of Windows,
// and only what holds there.
#pragma once

#include <string>

namespace windows {

std::string help_text();  // LF line ends, as the other texts

}  // namespace windows
