/*
 * Reads the text of a test scenario into a Scenario and writes a Scenario back as text.
 * parse_scenario goes through the text line by line and hands values to small readers for words,
 * hex bytes, escapes and keys; scenario_text uses their counterparts, so a change of notation on
 * one side needs the same change on the other. The members of Scenario and ScenarioFile work out a
 * file's bytes before the run and those expected after it. The rest finds scenario files and
 * compares shown text with expected text that may hold a segment mark.
 */
#include "tests/support/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/fill.h"
#include "version.h"

namespace test {

namespace {

// "{version}" in what a run shows stands for the version that the build
// gives the program.
std::string with_version(std::string text) {
    const std::string mark = "{version}";
    // The search goes on from where the version was put, so the version must not contain the mark
    // itself.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), filtmend_version);
    return text;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    // A string of blanks only has no first character to keep, and gives "".
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Splits at white space of any length and never gives an empty word. File names in directives
// therefore cannot hold blanks.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string hex_bytes(const std::string& hex) {
    // Two digits make a byte, so "4142" gives "AB" and "414" is refused.
    if (hex.size() % 2) throw std::runtime_error("odd hex digits: " + hex);
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Reads the escapes that escaped writes. An unknown one throws, so that a mistyped escape does not
// pass as text.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '\\': out += '\\'; break;
        // i stands on the x here. Adding 2 puts it on the second digit and the loop's own step
        // moves past it: \x1B takes four characters and gives one byte.
        case 'x': out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16)); i += 2; break;
        default: throw std::runtime_error(std::string("unknown escape \\") + c);
        }
    }
    return out;
}

// Each word has the scan code in its high byte and the character in its low one: Enter is scan
// code 1Ch with character 0Dh, and Del has no character, so 00h. The blank needs a name because
// words drops blanks. key_text looks here first when it writes a key.
const std::map<std::string, uint16_t> named_keys = {
    {"<Enter>", 0x1C0D}, {"<Esc>", 0x011B},   {"<Backspace>", 0x0E08}, {"<Tab>", 0x0F09},
    {"<Del>", 0x5300},   {"<Ins>", 0x5200},   {"<Home>", 0x4700},      {"<End>", 0x4F00},
    {"<Left>", 0x4B00},  {"<Right>", 0x4D00}, {"<Up>", 0x4800},        {"<Down>", 0x5000},
    {"<Ctrl-C>", 0x2E03}, {"<Ctrl-Break>", 0x0000}, {"<F1>", 0x3B00},  {"<Space>", 0x3920},
    {"<Ctrl-U>", 0x1615}, {"<Ctrl-T>", 0x1414}, {"<Ctrl-Left>", 0x7300}, {"<Ctrl-Right>", 0x7400},
};

// <HHHH>: any key word, in hexadecimal.
bool hex_key(const std::string& w, uint16_t& word) {
    // Exactly four digits between the brackets: "<2E03>" gives 2E03h. Other lengths are not key
    // words.
    if (w.size() != 6 || w.front() != '<' || w.back() != '>') return false;
    for (size_t i = 1; i < 5; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(w[i]))) return false;
    word = uint16_t(std::stoul(w.substr(1, 4), nullptr, 16));
    return true;
}

// Builds the BIOS key word for a typed character. Both cases of a letter share a scan code and
// differ in the low byte: a is 1E61h, A is 1E41h. The digits 1 to 9 count up from scan code 02h,
// so 7 is 0837h, while 0 comes after 9 at 0Bh. A character outside the tables gets scan code 0, as
// - does with 002Dh.
uint16_t char_key(unsigned char c) {
    static const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    static const std::map<char, uint8_t> punctuation = {{',', 0x33}, {'"', 0x28}, {'.', 0x34}, {'*', 0x37}};
    uint8_t scan = 0;
    if (c >= 'a' && c <= 'z') scan = letter_scan[c - 'a'];
    else if (c >= 'A' && c <= 'Z') scan = letter_scan[c - 'A'];
    else if (c >= '1' && c <= '9') scan = uint8_t(0x02 + (c - '1'));
    else if (c == '0') scan = 0x0B;
    else if (auto it = punctuation.find(char(c)); it != punctuation.end()) scan = it->second;
    return uint16_t(scan << 8 | c);
}

// Holds a Unicode character's place in the list of keys, so that the keys after it keep their
// positions. The code point itself goes into the map beside the list.
constexpr uint16_t refused_character_word = 0x00FD;

// <U+HHHH>: a character typed by its Unicode code point, one the PC lacks.
bool unicode_key(const std::string& w, uint32_t& code_point) {
    // The three characters of the opening and the closing bracket leave at least four digits in a
    // length of 8. More digits are taken too, as in <U+1F600>.
    if (w.size() < 8 || w.compare(0, 3, "<U+") != 0 || w.back() != '>') return false;
    for (size_t i = 3; i + 1 < w.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(w[i]))) return false;
    code_point = uint32_t(std::stoul(w.substr(3, w.size() - 4), nullptr, 16));
    return true;
}

// Adds a line's keys to those already in the list, so repeated lines add up. The bracketed forms
// are tried before plain characters; a longer word that is none of them is typed character by
// character, so "abc" gives three keys.
void add_keys(std::vector<uint16_t>& keys, const std::string& line, std::map<size_t, uint32_t>* unicode = nullptr) {
    for (const std::string& w : words(line)) {
        uint16_t word;
        uint32_t code_point;
        if (unicode_key(w, code_point)) {
            // Only the keys directive brings a map. The other lists have nowhere to keep a code
            // point.
            if (!unicode) throw std::runtime_error("a Unicode character only in keys: " + w);
            (*unicode)[keys.size()] = code_point;
            // Pushed after the map entry is made, because the entry's index is the list's size
            // before the push.
            keys.push_back(refused_character_word);
        } else if (auto it = named_keys.find(w); it != named_keys.end()) {
            keys.push_back(it->second);
        } else if (hex_key(w, word)) {
            keys.push_back(word);
        } else if (w.size() == 1) {
            keys.push_back(char_key(uint8_t(w[0])));
        } else {
            // A run of printable characters typed one after another.
            for (unsigned char c : w) keys.push_back(char_key(c));
        }
    }
}

// Reads the words from index from on, such as "12:4142": the offset in decimal, the bytes in
// hexadecimal, here AB at byte 12.
std::vector<std::pair<uint32_t, std::string>> parse_changes(const std::vector<std::string>& w, size_t from) {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (size_t i = from; i < w.size(); ++i) {
        size_t colon = w[i].find(':');
        if (colon == std::string::npos) throw std::runtime_error("expected OFFSET:HEX, got " + w[i]);
        out.emplace_back(uint32_t(std::stoul(w[i].substr(0, colon))), hex_bytes(w[i].substr(colon + 1)));
    }
    return out;
}

}  // namespace

// The file as it is before the run: the standard fill with the puts laid over it in order, a later
// one over an earlier one.
std::vector<uint8_t> ScenarioFile::bytes() const {
    std::vector<uint8_t> out = filled(size);
    // What reaches past the end is cut off and the size stays: in a file of 10 bytes, a put of 4
    // bytes at 8 changes bytes 8 and 9.
    for (const auto& [offset, b] : puts)
        for (size_t i = 0; i < b.size() && offset + i < size; ++i) out[offset + i] = uint8_t(b[i]);
    return out;
}

bool Scenario::runs_on(const std::string& runner) const {
    return std::find(runners.begin(), runners.end(), runner) != runners.end();
}

// The first entry of exactly this name, files and folders alike; null when the scenario has none.
// The pointer leads into files and does not outlive a change to that vector.
const ScenarioFile* Scenario::file(const std::string& n) const {
    for (const ScenarioFile& f : files)
        if (f.name == n) return &f;
    return nullptr;
}

// Works from the file as it was before the run, so a scenario names only the bytes that differ. A
// file that the scenario did not start with begins empty.
std::vector<uint8_t> Scenario::expected_bytes(const ExpectedFile& e) const {
    const ScenarioFile* f = file(e.name);
    std::vector<uint8_t> out = f ? f->bytes() : std::vector<uint8_t>{};
    // Must come before the resize: the parser sets no size for an unchanged file.
    if (e.unchanged) return out;
    // Cuts the file or lengthens it with zeros: from 300 bytes to 302, bytes 300 and 301 are 0
    // unless a change names them.
    out.resize(e.size, 0);
    // at throws for a change past the expected size, where ScenarioFile::bytes cuts a put off.
    for (const auto& [offset, b] : e.changes)
        for (size_t i = 0; i < b.size(); ++i) out.at(offset + i) = uint8_t(b[i]);
    return out;
}

// Every directive is "key: value" on one line; only screen takes further lines, each with a
// leading |. An error of any kind comes out as a runtime_error that starts with the name and the
// line number.
Scenario parse_scenario(const std::string& name, const std::string& text) {
    Scenario s;
    s.name = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool in_screen = false;
    while (std::getline(in, line)) {
        ++number;
        // getline takes off the LF only, so a file with CR LF ends would otherwise keep a CR in
        // its values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (in_screen && !line.empty() && line[0] == '|') {
            // Trailing blanks go, since the rows that a run gives come without them. Leading ones
            // after the | count.
            std::string row = line.substr(1);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            s.screen->push_back(with_version(row));
            continue;
        }
        // Any other line ends the screen, a blank line or a # comment too, so its rows must follow
        // one another without a gap.
        in_screen = false;
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        // The first colon divides the line, so a value may hold colons of its own, as the changes
        // of expect-file do.
        size_t colon = line.find(':');
        if (colon == std::string::npos) throw std::runtime_error(name + ":" + std::to_string(number) + ": no directive");
        std::string key = trim(line.substr(0, colon)), value = line.substr(colon + 1);
        // Only one blank after the colon belongs to the notation. Further ones stay in the value,
        // so "arguments:  X" gives " X".
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        std::vector<std::string> w = words(value);
        // Missing words and bad numbers need no checks of their own in the branches: at, stoi and
        // stoul throw, and the catch below adds the place.
        try {
            if (key == "title") s.title = value;
            else if (key == "runners") s.runners = w;
            else if (key == "arguments") s.arguments = value;
            else if (key == "dos") {
                // Major and minor are read as two whole numbers: "3.30" is 3 and 30, "3.3" is 3
                // and 3, and "5" is 5 and 0.
                size_t dot = value.find('.');
                s.dos_major = uint8_t(std::stoi(value.substr(0, dot)));
                s.dos_minor = uint8_t(dot == std::string::npos ? 0 : std::stoi(value.substr(dot + 1)));
            } else if (key == "file") {
                ScenarioFile f;
                f.name = w.at(0);
                f.size = uint32_t(std::stoul(w.at(1)));
                f.read_only = w.size() > 2 && w[2] == "readonly";
                s.files.push_back(f);
            } else if (key == "folder") {
                ScenarioFile f;
                f.name = w.at(0);
                f.folder = true;
                s.files.push_back(f);
            } else if (key == "put") {
                // Looks through the files read so far, so a put line must come after its file
                // line.
                for (ScenarioFile& f : s.files)
                    if (f.name == w.at(0)) f.puts.emplace_back(uint32_t(std::stoul(w.at(1))), hex_bytes(w.at(2)));
            } else if (key == "keys") add_keys(s.keys, value, &s.unicode_keys);
            else if (key == "keys-later") add_keys(s.keys_later, value);
            else if (key == "stdin") s.stdin_bytes = unescape(value);
            else if (key == "stdout") s.stdout_redirected = value == "redirected";
            else if (key == "stdin-device") s.stdin_device = value;
            else if (key == "device-sends") s.device_sends = unescape(value);
            else if (key == "redirected-drive") {
                // One capital letter without a colon.
                if (value.size() != 1 || value[0] < 'A' || value[0] > 'Z') throw std::runtime_error("not a drive letter: " + value);
                s.redirected_drive = value[0];
            }
            else if (key == "stdout-device") s.stdout_device = value;
            else if (key == "fault") s.faults.push_back(value);
            else if (key == "kernel") s.kernel = w;
            else if (key == "disk") {
                // Checked here so that a misspelt disk fails with its line number.
                if (value != "floppy" && value != "hard-disk")
                    throw std::runtime_error("unknown disk " + value);
                s.disk = value;
            }
            else if (key == "current-folder") s.current_folder = value;
            else if (key == "hold-at") s.hold_at = uint8_t(std::stoul(value, nullptr, 16));
            else if (key == "wait-screen") s.steps.push_back({Step::wait_screen, value, {}});
            else if (key == "wait-held") s.steps.push_back({Step::wait_held, {}, {}});
            else if (key == "press") {
                // The step goes in first and its keys are then added in place, so two press lines
                // stay two steps. Steps keep the order of their lines.
                s.steps.push_back({Step::press, {}, {}});
                add_keys(s.steps.back().keys, value);
            } else if (key == "eject") s.steps.push_back({Step::eject, {}, {}});
            else if (key == "known-fault") s.known_fault = value;
            else if (key == "expect-critical")
                s.critical = {uint16_t(std::stoul(w.at(0), nullptr, 16)), uint16_t(std::stoul(w.at(1), nullptr, 16))};
            else if (key == "display") {
                Display d;
                d.adapter = w.at(0);
                if (d.adapter != "mda" && d.adapter != "cga" && d.adapter != "ega" && d.adapter != "vga")
                    throw std::runtime_error("unknown adapter " + d.adapter);
                // The mode is hexadecimal but the rows are decimal. Without a third word the rows
                // keep the default of Display.
                d.mode = uint8_t(std::stoul(w.at(1), nullptr, 16));
                if (w.size() > 2) d.rows = uint8_t(std::stoul(w[2]));
                s.display = d;
            }
            else if (key == "exit") s.exit_code = std::stoi(value);
            else if (key == "screen") {
                // Set even when no rows follow, and then every row must be blank; without this
                // directive the screen is not checked. A second screen line starts the rows
                // afresh.
                s.screen.emplace();
                in_screen = true;
            } else if (key == "cursor") s.cursor = {std::stoi(w.at(0)), std::stoi(w.at(1))};
            else if (key == "output") {
                // Several output lines are joined with nothing between them, so line ends must be
                // written out as \r\n. An empty value still asks for empty output, which differs
                // from no directive at all.
                if (!s.output) s.output.emplace();
                *s.output += with_version(unescape(value));
            } else if (key == "input-left") {
                // none stands for an empty string: the input must then be used up, while leaving
                // the directive out checks nothing.
                s.input_left = value == "none" ? "" : hex_bytes(value);
            } else if (key == "expect-file") {
                ExpectedFile e;
                e.name = w.at(0);
                // The second word is either "unchanged" or the size after the run, with changes
                // following the size: "OUT.DAT 300 12:4142".
                if (w.at(1) == "unchanged") {
                    e.unchanged = true;
                } else {
                    e.size = uint32_t(std::stoul(w[1]));
                    e.changes = parse_changes(w, 2);
                }
                s.expected_files.push_back(e);
            } else if (key == "expect-folder") {
                ExpectedFile e;
                e.name = w.at(0);
                e.folder = true;
                s.expected_files.push_back(e);
            } else if (key == "expect-absent") {
                ExpectedFile e;
                e.name = w.at(0);
                e.absent = true;
                s.expected_files.push_back(e);
            } else {
                throw std::runtime_error("unknown directive " + key);
            }
        } catch (const std::exception& e) {
            // The inner messages do not know the line; this gives them the form name:number:
            // message.
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return s;
}

namespace {

std::string hex_text(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The braces make a string of the two digits. With round brackets the first would be taken as
    // a count.
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// As unescape reads it back; a blank at the end too, which an editor would
// drop.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = uint8_t(bytes[i]);
        // The backslash is doubled because a text of a backslash and an r would otherwise be read
        // back as a CR. A blank is written as \x20 at the end only.
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c >= 0x7F || (c == ' ' && i + 1 == bytes.size())) out += "\\x" + hex_text(std::string(1, char(c)));
        else out += char(c);
    }
    return out;
}

// A key as add_keys reads it back: its name, the character it types, a
// character by its code point, or the word in hexadecimal.
std::string key_text(uint16_t word, std::optional<uint32_t> code_point) {
    char buf[16];
    // Comes first, because the word of such a key is only the placeholder and does not tell the
    // character.
    if (code_point) {
        std::snprintf(buf, sizeof buf, "<U+%04X>", unsigned(*code_point));
        return buf;
    }
    // Names go before characters and hex, so 3920h is written as <Space>.
    for (const auto& [name, w] : named_keys)
        if (w == word) return name;
    unsigned char c = uint8_t(word);
    // Written as a character only if char_key gives this very word again: 1E61h becomes a, but
    // 0061h has another scan code and becomes <0061>. A < is left to the hexadecimal form, since
    // it opens the bracketed ones.
    if (c > ' ' && c < 0x7F && c != '<' && char_key(c) == word) return std::string(1, char(c));
    std::snprintf(buf, sizeof buf, "<%04X>", word);
    return buf;
}

std::string keys_text(const char* directive, const std::vector<uint16_t>& keys,
                      const std::map<size_t, uint32_t>& unicode = {}) {
    // Without keys there is no line at all, which reads back as an empty list.
    if (keys.empty()) return "";
    std::string out = directive;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The map is keyed by position in the list, as add_keys filled it.
        auto u = unicode.find(i);
        out += " " + key_text(keys[i], u == unicode.end() ? std::nullopt : std::optional<uint32_t>(u->second));
    }
    return out + "\n";
}

// Puts a blank before each word, the first too, so the directive in front ends at its colon.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += " " + w;
    return out;
}

std::string changes_text(const std::vector<std::pair<uint32_t, std::string>>& changes) {
    std::string out;
    for (const auto& [offset, bytes] : changes) out += " " + std::to_string(offset) + ":" + hex_text(bytes);
    return out;
}

}  // namespace

// Writes the directives in a fixed order, whatever order they were read in. A value equal to that
// of a fresh Scenario is left out, since parsing starts from the same one; comments are not kept.
std::string scenario_text(const Scenario& s) {
    const Scenario defaults;
    std::string out;
    char buf[64];
    if (!s.title.empty()) out += "title: " + s.title + "\n";
    if (s.runners != defaults.runners) out += "runners:" + joined(s.runners) + "\n";
    if (s.dos_major != defaults.dos_major || s.dos_minor != defaults.dos_minor)
        out += "dos: " + std::to_string(s.dos_major) + "." + std::to_string(s.dos_minor) + "\n";
    if (!s.arguments.empty()) out += "arguments: " + s.arguments + "\n";
    if (s.display) {
        // Mode in hexadecimal and rows in decimal, as the parser reads them.
        std::snprintf(buf, sizeof buf, "display: %s %X %u\n", s.display->adapter.c_str(), s.display->mode, s.display->rows);
        out += buf;
    }
    for (const ScenarioFile& f : s.files) {
        if (f.folder) {
            out += "folder: " + f.name + "\n";
            continue;
        }
        out += "file: " + f.name + " " + std::to_string(f.size) + (f.read_only ? " readonly" : "") + "\n";
        // Right after its file line, because the parser applies a put only to files it has already
        // seen.
        for (const auto& [offset, bytes] : f.puts) out += "put: " + f.name + " " + std::to_string(offset) + " " + hex_text(bytes) + "\n";
    }
    for (const std::string& f : s.faults) out += "fault: " + f + "\n";
    if (!s.kernel.empty()) out += "kernel:" + joined(s.kernel) + "\n";
    if (s.disk != defaults.disk) out += "disk: " + s.disk + "\n";
    if (!s.current_folder.empty()) out += "current-folder: " + s.current_folder + "\n";
    if (s.redirected_drive != defaults.redirected_drive) out += std::string("redirected-drive: ") + s.redirected_drive + "\n";
    if (s.stdin_bytes) out += "stdin: " + escaped(*s.stdin_bytes) + "\n";
    if (s.stdin_device) out += "stdin-device: " + *s.stdin_device + "\n";
    if (!s.device_sends.empty()) out += "device-sends: " + escaped(s.device_sends) + "\n";
    if (s.stdout_redirected) out += "stdout: redirected\n";
    if (s.stdout_device) out += "stdout-device: " + *s.stdout_device + "\n";
    // Only keys has code points to pass on; in keys-later each key is told by its word alone.
    out += keys_text("keys:", s.keys, s.unicode_keys) + keys_text("keys-later:", s.keys_later);
    if (s.hold_at) {
        std::snprintf(buf, sizeof buf, "hold-at: %02X\n", *s.hold_at);
        out += buf;
    }
    for (const Step& step : s.steps) {
        switch (step.kind) {
        case Step::wait_screen: out += "wait-screen: " + step.text + "\n"; break;
        case Step::wait_held: out += "wait-held:\n"; break;
        case Step::press: out += keys_text("press:", step.keys); break;
        case Step::eject: out += "eject:\n"; break;
        }
    }
    if (!s.known_fault.empty()) out += "known-fault: " + s.known_fault + "\n";
    if (s.critical) {
        std::snprintf(buf, sizeof buf, "expect-critical: %04X %04X\n", s.critical->first, s.critical->second);
        out += buf;
    }
    if (s.exit_code != defaults.exit_code) out += "exit: " + std::to_string(s.exit_code) + "\n";
    // The rows come out as stored, with the version already in place of its mark.
    if (s.screen) {
        out += "screen:\n";
        for (const std::string& row : *s.screen) out += "|" + row + "\n";
    }
    if (s.cursor) out += "cursor: " + std::to_string(s.cursor->first) + " " + std::to_string(s.cursor->second) + "\n";
    if (s.output) out += "output: " + escaped(*s.output) + "\n";
    // An empty string is written as none, so that it can be told from a value forgotten.
    if (s.input_left) out += "input-left: " + (s.input_left->empty() ? std::string("none") : hex_text(*s.input_left)) + "\n";
    for (const ExpectedFile& e : s.expected_files) {
        // The same order as in check_file: a folder or an absent file has no size to write.
        if (e.folder) out += "expect-folder: " + e.name + "\n";
        else if (e.absent) out += "expect-absent: " + e.name + "\n";
        else if (e.unchanged) out += "expect-file: " + e.name + " unchanged\n";
        else out += "expect-file: " + e.name + " " + std::to_string(e.size) + changes_text(e.changes) + "\n";
    }
    return out;
}

// The file's stem becomes the scenario's name and so appears in the parser's messages.
Scenario load_scenario(const std::string& path) {
    // Binary, so that the text arrives byte for byte on every platform; the parser drops the CRs
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return parse_scenario(std::filesystem::path(path).stem().string(), text.str());
}

// Leaves out the scenarios for which cannot_stage gives a reason; "" means that it can be staged.
// The order of scenario_paths is kept.
std::vector<std::string> stageable_scenario_paths(const std::string& folder,
                                                  const std::function<std::string(const Scenario&)>& cannot_stage) {
    std::vector<std::string> out;
    for (const std::string& path : scenario_paths(folder)) {
        // A scenario that cannot be read or parsed falls through to the push and stays in the
        // list, so a broken file does not vanish from the tests unnoticed.
        try {
            if (!cannot_stage(load_scenario(path)).empty()) continue;
        } catch (const std::exception&) {
        }
        out.push_back(path);
    }
    return out;
}

// Looks in the folder itself and not in those below it. A folder that cannot be opened throws.
std::vector<std::string> scenario_paths(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".scn") out.push_back(entry.path().string());
    // The directory iterator promises no order; sorting gives the same one each time.
    std::sort(out.begin(), out.end());
    return out;
}

// Compares character by character, except that SSSS in the expected text stands for a segment.
// With load_segment it must be exactly that one, without it any four digits 0 to 9 and A to F. So
// "SSSS:0010" matches "1010:0010" when nothing is known of the segment, but not when it is known
// to be 0C3F.
bool matches_with_segment(const std::string& expected, const std::string& actual,
                          const std::optional<std::string>& load_segment) {
    // The mark is as long as what it stands for, so texts that match have equal lengths, and one
    // index serves both below.
    if (expected.size() != actual.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        bool segment = load_segment ? actual.compare(i, 4, *load_segment) == 0
                                    : i + 4 <= actual.size() &&
                                          std::all_of(actual.begin() + long(i), actual.begin() + long(i) + 4, [](char c) {
                                              return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                                          });
        if (expected.compare(i, 4, "SSSS") == 0 && segment) {
            // Three here and one from the loop pass the four characters. A mark without a segment
            // opposite it goes on to the plain comparison.
            i += 3;
            continue;
        }
        if (expected[i] != actual[i]) return false;
    }
    return true;
}

}  // namespace test
