#include "tests/differential/reference.h"

#include <cstdint>

namespace differential {

namespace {

constexpr size_t capacity = 255;

enum class Key { character, enter, stop, left, right, home, end, word_left, word_right, erase_to_end, erase_line,
                 backspace, del, tab, insert, other_ending_insert, nothing };

bool ends_insert(Key k) {
    switch (k) {
    case Key::enter: case Key::stop: case Key::left: case Key::right: case Key::home: case Key::end:
    case Key::word_left: case Key::word_right: case Key::erase_to_end: case Key::erase_line:
    case Key::other_ending_insert:
        return true;
    default:
        return false;
    }
}

// A control character: the commands, else a character that is kept.
Key control(uint8_t c) {
    switch (c) {
    case 0x02: return Key::word_left;
    case 0x03: return Key::stop;
    case 0x05: return Key::erase_to_end;
    case 0x06: return Key::word_right;
    case 0x08: return Key::backspace;
    case 0x09: return Key::tab;
    case 0x0A: return Key::other_ending_insert;  // Ctrl-J: nothing but that
    case 0x0B: return Key::home;
    case 0x0D: return Key::enter;
    case 0x0E: return Key::end;
    case 0x12: return Key::insert;
    case 0x15: case 0x1B: return Key::erase_line;
    case 0x1C: return Key::right;
    case 0x1D: return Key::left;
    case 0x07: case 0x0C: case 0x14: case 0x1E: case 0x1F: return Key::nothing;  // beeps, the key line
    default: return Key::character;
    }
}

Key scan_key(uint8_t scan) {
    switch (scan) {
    case 0x00: return Key::stop;  // Ctrl-Break
    case 0x4B: return Key::left;
    case 0x4D: return Key::right;
    case 0x47: return Key::home;
    case 0x4F: return Key::end;
    case 0x73: return Key::word_left;
    case 0x74: return Key::word_right;
    case 0x75: return Key::erase_to_end;
    case 0x53: return Key::del;
    case 0x52: return Key::insert;
    default: return Key::nothing;
    }
}

bool alphanumeric(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Line {
    std::string text;
    size_t cursor = 0;
    bool insert = false;

    void put(uint8_t c) {
        if (insert) {
            if (text.size() < capacity) text.insert(cursor++, 1, char(c));
        } else if (cursor < text.size()) {
            text[cursor++] = char(c);
        } else if (text.size() < capacity) {
            text += char(c);
            ++cursor;
        }
    }

    // False when the key ends the line; `end` says how.
    bool act(Key k, uint8_t c, Dialogue::End& end, bool& accepted) {
        if (ends_insert(k)) insert = false;
        switch (k) {
        case Key::character: put(c); break;
        case Key::enter: accepted = true; return false;
        case Key::stop: end = Dialogue::broke; return false;
        case Key::left: if (cursor > 0) --cursor; break;
        case Key::right: if (cursor < text.size()) ++cursor; else put(' '); break;
        case Key::home: cursor = 0; break;
        case Key::end: cursor = text.size(); break;
        case Key::word_left:
            while (cursor > 0 && !alphanumeric(uint8_t(text[cursor - 1]))) --cursor;
            while (cursor > 0 && alphanumeric(uint8_t(text[cursor - 1]))) --cursor;
            break;
        case Key::word_right:
            while (cursor < text.size() && alphanumeric(uint8_t(text[cursor]))) ++cursor;
            while (cursor < text.size() && !alphanumeric(uint8_t(text[cursor]))) ++cursor;
            break;
        case Key::erase_to_end: text.resize(cursor); break;
        case Key::erase_line: text.clear(); cursor = 0; break;
        case Key::backspace:
            if (cursor > 0) text.erase(--cursor, 1);
            else if (!text.empty()) text.erase(0, 1);
            break;
        case Key::del: if (cursor < text.size()) text.erase(cursor, 1); break;
        case Key::tab: for (size_t n = 8 - cursor % 8; n > 0; --n) put(' '); break;
        case Key::insert: insert = !insert; break;
        case Key::other_ending_insert: case Key::nothing: break;
        }
        return true;
    }
};

// Plays the keys line by line until an answer, a break or the end.
template <class Decode>
Dialogue play(size_t count, Decode decode) {
    Dialogue d;
    Line line;
    for (size_t i = 0; i < count; ++i) {
        uint8_t c = 0;
        Key k = decode(i, c);
        bool accepted = false;
        if (line.act(k, c, d.end, accepted)) continue;
        d.keys_used = i + 1;
        if (!accepted) return d;  // broke
        ++d.lines;
        if (std::optional<std::string> item = item_of(line.text)) {
            d.end = Dialogue::answered;
            d.answer = *item;
            return d;
        }
        line = Line{};
    }
    d.keys_used = count;
    return d;
}

bool writable(const test::Scenario& s, const test::ScenarioFile& f) {
    return !f.read_only && s.faults.empty();  // every fault stops the write
}

}  // namespace

std::optional<std::string> item_of(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
    if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) return line.substr(i + 1);
        std::string item = line.substr(i + 1, close - i - 1);
        for (size_t j = close + 1; j < line.size(); ++j)
            if (line[j] != ' ' && line[j] != '\t' && line[j] != '\n') return std::nullopt;
        return item;
    }
    if (line.find(',', i) != std::string::npos) return std::nullopt;
    std::string item = line.substr(i);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

Dialogue keyboard_dialogue(const std::vector<uint16_t>& keys) {
    return play(keys.size(), [&](size_t i, uint8_t& c) {
        uint8_t ch = uint8_t(keys[i]), scan = uint8_t(keys[i] >> 8);
        if (ch == 0x00 || (ch == 0xE0 && scan != 0)) return scan_key(scan);
        if (ch == 0xFD) return Key::nothing;
        c = ch;
        return ch < 0x20 ? control(ch) : Key::character;
    });
}

Dialogue input_dialogue(const std::string& bytes) {
    Dialogue d = play(bytes.size(), [&](size_t i, uint8_t& c) {
        uint8_t b = uint8_t(bytes[i]);
        if (b == 0x00) {
            c = 0xFE;
            return Key::character;
        }
        if (b == 0xFE) return Key::nothing;
        c = b;
        return b < 0x20 ? control(b) : Key::character;
    });
    if (d.end == Dialogue::keys_ran_out) d.end = Dialogue::input_ended;
    return d;
}

Dialogue dialogue_of(const test::Scenario& s) {
    if (s.stdin_bytes) return input_dialogue(*s.stdin_bytes);
    if (s.stdin_device) return Dialogue{Dialogue::input_ended, {}, 0, 0};  // NUL: at its end at once
    std::vector<uint16_t> keys = s.keys;
    keys.insert(keys.end(), s.keys_later.begin(), s.keys_later.end());
    return keyboard_dialogue(keys);
}

Expected expected_of(const test::Scenario& s, const Dialogue& d) {
    Expected e;
    const bool yes = d.end == Dialogue::answered && (d.answer == "Y" || d.answer == "y");
    const test::ScenarioFile* f = s.file("QBASIC.EXE");
    bool pattern = false;
    if (f && !f->folder && f->size >= 187509) {
        std::vector<uint8_t> b = f->bytes();
        pattern = std::string(b.begin() + 187504, b.begin() + 187509) == "*.TXT";
    }
    e.patch = yes && pattern && f && writable(s, *f);
    if (d.end == Dialogue::answered) e.exit_code = yes && !e.patch ? 1 : 0;
    else if (d.end != Dialogue::keys_ran_out) e.exit_code = 1;
    return e;
}

}  // namespace differential
