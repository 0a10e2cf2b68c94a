// The fatal report as the program writes it: the error's text, then where
// in which module; on standard output between CR LF pairs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace test {

// The report's line. segment: four hex digits, or "SSSS" for any.
inline std::string fatal_report_line(const std::string& text, uint16_t site, const std::string& segment = "1010") {
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X", site);
    return text + " in module FILTMEND at address " + segment + ":" + offset;
}

// The report as it reaches a redirected standard output.
inline std::string fatal_report(const std::string& text, uint16_t site, const std::string& segment = "1010") {
    return "\r\n" + fatal_report_line(text, site, segment) + "\r\n";
}

}  // namespace test
