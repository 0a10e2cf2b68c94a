#include "tests/fuzz/reference_editor.h"

namespace fuzz {

namespace {

constexpr size_t line_limit = 255;
constexpr size_t batch_limit = 16;

enum class Command : uint8_t {
    none,
    store,
    accept,
    stop,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    erase_to_end,
    erase_line,
    ctrl_j,
    backspace,
    del,
    tab,
    insert,
    key_line,
    beep,
};

struct Key {
    Command command;
    uint8_t ch = 0;
};

// Commands that switch insert mode off before they act.
bool leaves_insert_mode(Command c) {
    switch (c) {
    case Command::accept: case Command::stop: case Command::left: case Command::right:
    case Command::home: case Command::end: case Command::word_left: case Command::word_right:
    case Command::erase_to_end: case Command::erase_line: case Command::ctrl_j:
        return true;
    default:
        return false;
    }
}

Key control_key(uint8_t c) {
    switch (c) {
    case 0x01: case 0x04: case 0x0F: case 0x10: case 0x11: case 0x13:
    case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
        return {Command::store, c};
    case 0x02: return {Command::word_left};
    case 0x03: return {Command::stop};
    case 0x05: return {Command::erase_to_end};
    case 0x06: return {Command::word_right};
    case 0x07: case 0x0C: case 0x1E: case 0x1F: return {Command::beep};
    case 0x08: return {Command::backspace};
    case 0x09: return {Command::tab};
    case 0x0A: return {Command::ctrl_j};
    case 0x0B: return {Command::home};
    case 0x0D: return {Command::accept};
    case 0x0E: return {Command::end};
    case 0x12: return {Command::insert};
    case 0x14: return {Command::key_line};
    case 0x15: case 0x1B: return {Command::erase_line};
    case 0x1C: return {Command::right};
    case 0x1D: return {Command::left};
    default: return {Command::none};
    }
}

bool in(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }

// A key without a character, by its scan code.
Key extended_key(uint8_t scan) {
    switch (scan) {
    case 0x00: return {Command::stop};  // Ctrl-Break
    case 0x4B: return {Command::left};
    case 0x4D: return {Command::right};
    case 0x47: return {Command::home};
    case 0x4F: return {Command::end};
    case 0x73: return {Command::word_left};
    case 0x74: return {Command::word_right};
    case 0x75: return {Command::erase_to_end};
    case 0x53: return {Command::del};
    case 0x52: return {Command::insert};
    case 0x48: case 0x50: case 0x77: case 0x76:  // Up, Down, Ctrl-Home, Ctrl-PgDn
    case 0x49: case 0x51: case 0x0F: case 0x03: case 0x72: case 0x84:  // PgUp, PgDn, Shift-Tab, Ctrl-2, Ctrl-PrtSc, Ctrl-PgUp
        return {Command::beep};
    default:
        break;
    }
    if (in(scan, 0x54, 0x71) || in(scan, 0x87, 0x8C)) return {Command::beep};  // F keys with Shift, Ctrl, Alt
    if (in(scan, 0x10, 0x19) || in(scan, 0x1E, 0x26) || in(scan, 0x2C, 0x32)) return {Command::beep};  // Alt letters
    if (in(scan, 0x78, 0x83)) return {Command::beep};  // Alt digits, hyphen, equals
    return {Command::none};  // F1 to F12 and every other key
}

Key keyboard_key(uint16_t word) {
    uint8_t ch = uint8_t(word), scan = uint8_t(word >> 8);
    if (ch == 0x00 || (ch == 0xE0 && scan != 0)) return extended_key(scan);
    if (ch == 0xFD) return {Command::none};
    if (ch < 0x20) return control_key(ch);
    return {Command::store, ch};
}

Key redirected_key(uint8_t byte) {
    if (byte == 0x00) return {Command::store, 0xFE};
    if (byte == 0xFE) return {Command::beep};
    if (byte < 0x20) return control_key(byte);
    return {Command::store, byte};
}

bool alphanumeric(uint8_t c) { return in(c, '0', '9') || in(c, 'A', 'Z') || in(c, 'a', 'z'); }

struct Editor {
    std::string text;
    size_t cursor = 0;
    bool insert = false;
    std::string batch;
    int beeps = 0;

    // Whole if it fits; else what fits, and one beep for the rest.
    void put() {
        if (batch.empty()) return;
        size_t room = line_limit - (insert ? text.size() : cursor);
        std::string part = batch.substr(0, std::min(room, batch.size()));
        if (part.size() < batch.size()) ++beeps;
        batch.clear();
        if (insert) {
            text.insert(cursor, part);
        } else {
            if (cursor + part.size() > text.size()) text.resize(cursor + part.size());
            text.replace(cursor, part.size(), part);
        }
        cursor += part.size();
    }

    // The fit of the batch without putting it: would the end of input beep?
    bool batch_overflows() const {
        return !batch.empty() && batch.size() > line_limit - (insert ? text.size() : cursor);
    }

    void add(uint8_t c) {
        if (batch.size() == batch_limit) put();
        batch += char(c);
    }

    // Acts on a command (never store); the batch has been put.
    void act(Command c) {
        if (leaves_insert_mode(c)) insert = false;
        switch (c) {
        case Command::left:
            if (cursor > 0) --cursor;
            break;
        case Command::right:
            if (cursor < text.size()) ++cursor;
            else add(' ');
            break;
        case Command::home:
            cursor = 0;
            break;
        case Command::end:
            cursor = text.size();
            break;
        case Command::word_left:
            while (cursor > 0 && !alphanumeric(uint8_t(text[cursor - 1]))) --cursor;
            while (cursor > 0 && alphanumeric(uint8_t(text[cursor - 1]))) --cursor;
            break;
        case Command::word_right:
            while (cursor < text.size() && alphanumeric(uint8_t(text[cursor]))) ++cursor;
            while (cursor < text.size() && !alphanumeric(uint8_t(text[cursor]))) ++cursor;
            break;
        case Command::erase_to_end:
            text.resize(cursor);
            break;
        case Command::erase_line:
            text.clear();
            cursor = 0;
            break;
        case Command::backspace:
            if (cursor > 0) text.erase(--cursor, 1);
            else if (!text.empty()) text.erase(0, 1);
            break;
        case Command::del:
            if (cursor < text.size()) text.erase(cursor, 1);
            break;
        case Command::tab:
            for (size_t n = 8 - cursor % 8; n > 0; --n) add(' ');
            break;
        case Command::insert:
            insert = !insert;
            break;
        case Command::beep:
            ++beeps;
            break;
        default:
            break;
        }
    }
};

bool blank(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A; }

// An accepted line: true when the answer is taken, false for a redo.
bool finish_line(Answer& a, const Editor& e) {
    a.lines.push_back({e.text, e.beeps});
    return take_item(e.text, a.answer);
}

}  // namespace

bool take_item(const std::string& line, std::string& item) {
    size_t at = 0;
    while (at < line.size() && blank(uint8_t(line[at]))) ++at;
    if (at < line.size() && line[at] == '"') {
        size_t close = line.find('"', at + 1);
        if (close == std::string::npos) {
            item = line.substr(at + 1);
            return true;
        }
        item = line.substr(at + 1, close - at - 1);
        size_t next = close + 1;
        while (next < line.size() && blank(uint8_t(line[next]))) ++next;
        return next == line.size();
    }
    size_t comma = line.find(',', at);
    if (comma != std::string::npos) return false;
    size_t end = line.size();
    while (end > at && line[end - 1] == ' ') --end;
    item = line.substr(at, end - at);
    return true;
}

Answer type_at_keyboard(const std::vector<KeyEvent>& keys) {
    Answer a;
    size_t next = 0;
    bool waiting = false;
    for (;;) {
        Editor e;
        for (;;) {
            if (!waiting) e.put();
            Key k{Command::stop};
            if (next < keys.size()) {
                waiting = !keys[next].last_of_group;
                k = keyboard_key(keys[next++].word);
            }
            if (k.command == Command::store) {
                e.add(k.ch);
                continue;
            }
            e.put();
            if (k.command == Command::stop) {
                a.end = InputEnd::stopped;
                a.unfinished = {e.text, e.beeps};
                return a;
            }
            if (k.command == Command::accept) break;
            if (k.command == Command::key_line) ++a.key_line_toggles;
            e.act(k.command);
        }
        if (finish_line(a, e)) return a;
    }
}

Answer type_redirected(const std::string& bytes) {
    Answer a;
    size_t next = 0;
    for (;;) {
        Editor e;
        for (;;) {
            if (next == bytes.size()) {
                a.end = InputEnd::past_end;
                a.may_beep_at_end = e.batch_overflows();
                a.unfinished.beeps = e.beeps;
                e.put();  // what the screen may show of the line
                a.unfinished.text = e.text;
                return a;
            }
            Key k = redirected_key(uint8_t(bytes[next++]));
            if (k.command == Command::store) {
                e.add(k.ch);
                continue;
            }
            e.put();
            if (k.command == Command::stop) {
                a.end = InputEnd::stopped;
                a.unfinished = {e.text, e.beeps};
                return a;
            }
            if (k.command == Command::accept) break;
            if (k.command == Command::key_line) ++a.key_line_toggles;
            e.act(k.command);
        }
        if (finish_line(a, e)) return a;
    }
}

}  // namespace fuzz
