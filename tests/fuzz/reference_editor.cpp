#include "tests/fuzz/reference_editor.h"

#include <algorithm>
#include <vector>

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
    refused,       // a character the editor does not take: FDh typed
    refused_beep,  // FEh read
};

enum class Insert : uint8_t { kept, off, switched };

struct Key {
    Command command;
    uint8_t ch = 0;
    Insert insert = Insert::kept;
};

std::vector<uint8_t> span(uint8_t first, uint8_t last) {
    std::vector<uint8_t> codes;
    for (unsigned c = first; c <= last; ++c) codes.push_back(uint8_t(c));
    return codes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> codes;
    for (const std::vector<uint8_t>& p : parts) codes.insert(codes.end(), p.begin(), p.end());
    return codes;
}

// The line editor's key table, a row a kind of key: what the keys do, what
// they do to insert mode, and which they are, as control characters (01h
// to 1Fh) and as scan codes of keys without a character. Any key that no
// row names does nothing.
struct KeyRow {
    Command command;
    Insert insert;
    std::vector<uint8_t> controls;
    std::vector<uint8_t> scans;
};

const KeyRow key_table[] = {
    // Ctrl-A, Ctrl-D, Ctrl-O, Ctrl-P, Ctrl-Q, Ctrl-S, Ctrl-V to Ctrl-Z: stored as characters
    {Command::store, Insert::kept, {0x01, 0x04, 0x0F, 0x10, 0x11, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1A}, {}},
    {Command::accept, Insert::off, {0x0D}, {}},                 // Enter (Ctrl-M)
    {Command::stop, Insert::off, {0x03}, {0x00}},               // Ctrl-C, Ctrl-Break
    {Command::left, Insert::off, {0x1D}, {0x4B}},               // Left (Ctrl-])
    {Command::right, Insert::off, {0x1C}, {0x4D}},              // Right (Ctrl-\)
    {Command::home, Insert::off, {0x0B}, {0x47}},               // Home (Ctrl-K)
    {Command::end, Insert::off, {0x0E}, {0x4F}},                // End (Ctrl-N)
    {Command::word_left, Insert::off, {0x02}, {0x73}},          // Ctrl-Left (Ctrl-B)
    {Command::word_right, Insert::off, {0x06}, {0x74}},         // Ctrl-Right (Ctrl-F)
    {Command::erase_to_end, Insert::off, {0x05}, {0x75}},       // Ctrl-End (Ctrl-E)
    {Command::erase_line, Insert::off, {0x1B, 0x15}, {}},       // Esc, Ctrl-U
    {Command::ctrl_j, Insert::off, {0x0A}, {}},                 // Ctrl-J
    {Command::backspace, Insert::kept, {0x08}, {}},             // Backspace (Ctrl-H)
    {Command::del, Insert::kept, {}, {0x53}},                   // Del
    {Command::tab, Insert::kept, {0x09}, {}},                   // Tab (Ctrl-I)
    {Command::insert, Insert::switched, {0x12}, {0x52}},        // Ins (Ctrl-R)
    {Command::key_line, Insert::kept, {0x14}, {}},              // Ctrl-T
    // Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_, Up, Down, Ctrl-Home, Ctrl-PgDn
    {Command::beep, Insert::kept, {0x07, 0x0C, 0x1E, 0x1F}, {0x48, 0x50, 0x77, 0x76}},
    // F1 to F12: nothing
    {Command::none, Insert::kept, {}, join({span(0x3B, 0x44), {0x85, 0x86}})},
    // PgUp, PgDn, Shift-Tab, Ctrl-2, Ctrl-PrtSc, Ctrl-PgUp; the function keys
    // with Shift, Ctrl or Alt; Alt with a letter; Alt with a digit, hyphen or
    // equals sign
    {Command::beep, Insert::kept, {},
     join({{0x49, 0x51, 0x0F, 0x03, 0x72, 0x84}, span(0x54, 0x71), span(0x87, 0x8C), span(0x10, 0x19),
           span(0x1E, 0x26), span(0x2C, 0x32), span(0x78, 0x83)})},
};

Key table_key(uint8_t code, bool scan) {
    for (const KeyRow& row : key_table) {
        const std::vector<uint8_t>& codes = scan ? row.scans : row.controls;
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) return {row.command, code, row.insert};
    }
    return {Command::none};
}

Key control_key(uint8_t c) { return table_key(c, false); }

// A key without a character, by its scan code.
Key extended_key(uint8_t scan) { return table_key(scan, true); }

bool in(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }

Key keyboard_key(uint16_t word) {
    uint8_t ch = uint8_t(word), scan = uint8_t(word >> 8);
    if (ch == 0x00 || (ch == 0xE0 && scan != 0)) return extended_key(scan);
    if (ch == 0xFD) return {Command::refused, ch};
    if (ch < 0x20) return control_key(ch);
    return {Command::store, ch};
}

Key redirected_key(uint8_t byte) {
    if (byte == 0x00) return {Command::store, 0xFE};
    if (byte == 0xFE) return {Command::refused_beep, byte};
    if (byte < 0x20) return control_key(byte);
    return {Command::store, byte};
}

bool alphanumeric(uint8_t c) { return in(c, '0', '9') || in(c, 'A', 'Z') || in(c, 'a', 'z'); }

struct Editor {
    size_t limit = line_limit;
    std::string text;
    size_t cursor = 0;
    bool insert = false;
    std::string batch;
    int beeps = 0;
    bool refused_blank = false, refused_other = false;

    // Whole if it fits; else what fits, and one beep for the rest.
    void put() {
        if (batch.empty()) return;
        size_t room = limit - (insert ? text.size() : cursor);
        std::string part = batch.substr(0, std::min(room, batch.size()));
        if (part.size() < batch.size()) ++beeps;
        for (size_t i = part.size(); i < batch.size(); ++i) (batch[i] == ' ' ? refused_blank : refused_other) = true;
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
        return !batch.empty() && batch.size() > limit - (insert ? text.size() : cursor);
    }

    void add(uint8_t c) {
        if (batch.size() == batch_limit) put();
        batch += char(c);
    }

    // Acts on a key that is not stored; the batch has been put.
    void act(const Key& k) {
        if (k.insert == Insert::off) insert = false;
        switch (k.command) {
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
        case Command::refused_beep:
            ++beeps;
            break;
        default:
            break;
        }
    }
};

// Keys that move the cursor or change the text or insert mode.
bool edits(Command c) { return (c >= Command::left && c <= Command::insert); }

// A line as the program keeps it, and as it was typed.
struct Line {
    Editor kept;
    Editor typed{std::string::npos / 2};
    bool lost = false;

    void put() {
        kept.put();
        typed.put();
    }
    void add(uint8_t c) {
        kept.add(c);
        typed.add(c);
    }
    // A key that is not stored: the batch is put first.
    void act(const Key& k) {
        put();
        if (kept.refused_blank && edits(k.command)) lost = true;
        if (k.command == Command::refused || k.command == Command::refused_beep) {
            lost = true;
            typed.add(k.ch);
            typed.put();
        }
        kept.act(k);
        typed.act(k);
    }
    TypedLine seen() const {
        TypedLine l{kept.text, kept.beeps, typed.text, lost};
        if (kept.refused_other) l.lost = true;
        if (kept.refused_blank && kept.text.find('"') != std::string::npos) l.lost = true;
        return l;
    }
};

bool blank(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A; }

// An accepted line: true when the answer is taken, false for a redo.
bool finish_line(Answer& a, const Line& e) {
    a.lines.push_back(e.seen());
    a.answer_lost = a.lines.back().lost;
    a.answer_as_typed = a.lines.back().as_typed;
    return take_item(e.kept.text, a.answer);
}

// One key into the line: stored in the batch, or acted on once the batch
// is put.
enum class Step { go_on, accepted, stopped };

Step take_key(Answer& a, Line& e, const Key& k) {
    if (k.command == Command::store) {
        e.add(k.ch);
        return Step::go_on;
    }
    e.put();
    if (k.command == Command::stop) {
        a.end = InputEnd::stopped;
        a.unfinished = e.seen();
        return Step::stopped;
    }
    if (k.command == Command::accept) return Step::accepted;
    if (k.command == Command::key_line) ++a.key_line_toggles;
    e.act(k);
    return Step::go_on;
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
        Line e;
        for (;;) {
            if (!waiting) e.put();
            Key k{Command::stop};
            if (next < keys.size()) {
                waiting = !keys[next].last_of_group;
                k = keyboard_key(keys[next++].word);
            }
            Step step = take_key(a, e, k);
            if (step == Step::stopped) return a;
            if (step == Step::accepted) break;
        }
        if (finish_line(a, e)) return a;
    }
}

Answer type_redirected(const std::string& bytes) {
    Answer a;
    size_t next = 0;
    for (;;) {
        Line e;
        for (;;) {
            if (next == bytes.size()) {
                a.end = InputEnd::past_end;
                a.may_beep_at_end = e.kept.batch_overflows();
                int beeps = e.kept.beeps;
                e.put();  // what the screen may show of the line
                a.unfinished = e.seen();
                a.unfinished.beeps = beeps;
                return a;
            }
            Key k = redirected_key(uint8_t(bytes[next++]));
            Step step = take_key(a, e, k);
            if (step == Step::stopped) return a;
            if (step == Step::accepted) break;
        }
        if (finish_line(a, e)) return a;
    }
}

}  // namespace fuzz
