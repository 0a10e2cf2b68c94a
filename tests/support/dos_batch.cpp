/*
 * Turns a scenario's keys and faults into the pieces of text that a DOS batch file is made of. Key
 * words go through one hexadecimal formatter for both keyboard tools, and a fault becomes a
 * CRITERR command or nothing. The pieces use plain LF ends; dos_lines adds the CRs and belongs on
 * the finished text, once.
 */
#include "tests/support/dos_batch.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/bios_data.h"

namespace test {

namespace {

// Timer ticks (18.2 a second) the keyboard buffer stays empty before
// KEYLATER types the next key, and the words it holds (keylater.S).
constexpr int keys_later_ticks = 9;
constexpr size_t keylater_words = 16;

// The faults with a name of their own: at the first write (40h).
const std::map<std::string, std::string> named_faults = {
    {"write-protect-at-write", "CRITERR 40 0"},
    {"not-ready-at-write", "CRITERR 40 2"},
};

}  // namespace

std::string hex_words(const std::vector<uint16_t>& words) {
    std::string s;
    char buf[8];
    for (uint16_t w : words) {
        std::snprintf(buf, sizeof buf, " %04X", w);
        s += buf;
    }
    return s;
}

std::filesystem::path dos_build_dir(const char* built_with) {
    if (const char* d = std::getenv("FILTMEND_DOS_BUILD")) return d;
    return built_with;
}

std::string keys_command(const std::string& tool_folder, const std::vector<uint16_t>& words) {
    // cannot_type tells this same limit as text, so a caller that asks it first does not meet the
    // exception.
    if (words.size() > size_t(bios_data::keyboard_buffer_keys))
        throw std::runtime_error("more keys than the keyboard buffer holds");
    return words.empty() ? "" : tool_folder + "KEYS" + hex_words(words);
}

std::string keys_later_command(const std::string& tool_folder, const std::vector<uint16_t>& words) {
    if (words.empty()) return "";
    char ticks[8];
    // In hexadecimal like the key words after it: the one key 1C0Dh gives "KEYLATER 9 1C0D".
    std::snprintf(ticks, sizeof ticks, "%X", keys_later_ticks);
    return tool_folder + "KEYLATER " + ticks + hex_words(words);
}

std::string cannot_type(const Scenario& s) {
    if (s.keys.size() > size_t(bios_data::keyboard_buffer_keys)) return "more keys than the keyboard buffer holds";
    if (s.keys_later.size() > keylater_words) return "more keys later than KEYLATER holds";
    return "";
}

std::optional<std::string> criterr_command(const std::string& fault) {
    // 18 is the prefix's length with its blank, so "critical-at-write 2" gives "CRITERR 40 2", the
    // same command as not-ready-at-write.
    if (fault.starts_with("critical-at-write ")) return "CRITERR 40 " + fault.substr(18);
    if (fault.starts_with("critical-at-read ")) return "CRITERR 3F " + fault.substr(17);
    if (auto f = named_faults.find(fault); f != named_faults.end()) return f->second;
    return std::nullopt;
}

std::string dos_lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A CR goes before every LF, even one that has a CR already.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace test
