#include "tests/differential/generator.h"

#include "platform/bios_data.h"

#include <cstdio>
#include <random>
#include <vector>

#include "tests/differential/machines.h"
#include "tests/differential/reference.h"
#include "tests/support/scenario.h"
#include "tests/support/target_file.h"

namespace differential {

namespace {

// Key words of the whole key table.
constexpr uint16_t enter = 0x1C0D, esc = 0x011B, backspace = 0x0E08, tab = 0x0F09, del = 0x5300, ins = 0x5200,
                   home = 0x4700, end = 0x4F00, left = 0x4B00, right = 0x4D00, up = 0x4800, down = 0x5000,
                   ctrl_c = 0x2E03, ctrl_break = 0x0000, f1 = 0x3B00, space = 0x3920, ctrl_u = 0x1615,
                   ctrl_t = 0x1414, ctrl_left = 0x7300, ctrl_right = 0x7400;
// Control characters and other words that the named keys do not cover:
// Ctrl-A (kept), Ctrl-B, Ctrl-E, Ctrl-F, Ctrl-G, Ctrl-J, Ctrl-K, Ctrl-N,
// Ctrl-R, Ctrl-End, PgUp, F11, grey Left and Right, a character FDh
// (refused), E9h, Alt-Y.
const uint16_t odd_keys[] = {0x1E01, 0x3002, 0x1205, 0x2106, 0x2207, 0x240A, 0x250B, 0x310E, 0x1312, 0x7500,
                             0x4900, 0x8500, 0x4BE0, 0x4DE0, 0x00FD, 0x00E9, 0x1500};

// Answers that give Y or y, and answers near them that do not.
const char* const accepted[] = {"Y", "y", "Y", "y", " Y ", "Y ", "  y", "\"Y\"", "\"Y", "\"y\"  ", "\tY"};
const char* const near_misses[] = {"\" Y \"", "Y\"", "Y,N", "Y,", ",Y", "Yes", "yes", "N", "n", "", "YY",
                                   "\"Y\",", "\"Y\"x", "Y N", "y.", "\"\"", " "};

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t below(uint64_t n) { return n ? engine_() % n : 0; }
    std::string answer() { return percent(45) ? pick(accepted) : pick(near_misses); }
    bool percent(int p) { return below(100) < uint64_t(p); }
    template <class T, size_t N>
    const T& pick(const T (&a)[N]) { return a[below(N)]; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

private:
    std::mt19937_64 engine_;
};

uint16_t char_word(char c) {
    std::string keys = c == ' ' ? "<Space>" : std::string(1, c);
    if (c == '\t') return tab;
    return test::parse_scenario("k", "keys: " + keys).keys.at(0);
}

// A key drawn from the whole table, characters most often.
uint16_t any_key(Random& r) {
    static const uint16_t named[] = {enter, esc, backspace, tab, del, ins, home, end, left, right, up, down,
                                     f1, space, ctrl_u, ctrl_t, ctrl_left, ctrl_right};
    static const char chars[] = "YyNn \",.esxA1*";
    switch (r.below(10)) {
    case 0: case 1: return r.pick(named);
    case 2: return r.pick(odd_keys);
    default: return char_word(chars[r.below(sizeof chars - 1)]);
    }
}

// A line of keys ending in Enter: an answer typed straight, typed with
// edits, or keys at random.
std::vector<uint16_t> keyboard_line(Random& r) {
    std::vector<uint16_t> k;
    auto type = [&](const std::string& s) {
        for (char c : s) k.push_back(char_word(c));
    };
    std::string answer = r.answer();
    switch (r.below(10)) {
    case 0: case 1: case 2: case 3:  // straight
        type(answer);
        break;
    case 4:  // a wrong start, rubbed out
        type(r.percent(50) ? "N" : "x");
        k.push_back(r.percent(70) ? backspace : r.percent(50) ? esc : ctrl_u);
        type(answer);
        break;
    case 5:  // typed, then moved about and mended
        type(answer);
        for (int n = int(r.below(4)); n >= 0; --n)
            k.push_back(r.pick({home, end, left, right, ctrl_left, ctrl_right, del, ins, backspace}));
        if (r.percent(50)) k.push_back(char_word(r.percent(50) ? 'Y' : ' '));
        break;
    case 6:  // insert mode at the front
        type(answer);
        k.push_back(home);
        k.push_back(ins);
        type(r.percent(50) ? "Y" : " ");
        if (r.percent(30)) k.push_back(del);
        break;
    case 7:  // blanks by Tab and Right, the key line shown and hidden
        if (r.percent(50)) k.push_back(tab);
        type(answer);
        if (r.percent(50)) k.push_back(right);
        k.push_back(ctrl_t);
        if (r.percent(60)) k.push_back(ctrl_t);
        break;
    default:  // anything
        for (int n = 1 + int(r.below(10)); n > 0; --n) k.push_back(any_key(r));
        break;
    }
    // A character the editor refuses (FDh, as the native keyboards give a
    // character the PC lacks) somewhere in the line.
    if (r.percent(6)) k.insert(k.begin() + long(r.below(k.size() + 1)), 0x00FD);
    k.push_back(enter);
    return k;
}

// Redirected input: lines of answers, random bytes, every kind of line end.
std::string input_bytes(Random& r) {
    std::string s;
    static const char* const line_ends[] = {"\r\n", "\r\n", "\r", "\n", "\n\r", "\r\r\n", ""};
    for (int lines = 1 + int(r.below(3)); lines > 0; --lines) {
        if (r.percent(12)) {
            switch (r.below(3)) {
            case 0: {  // a long line around 255 characters, an answer at its end
                size_t n = 240 + r.below(30);
                for (size_t i = 0; i < n; ++i) s += r.percent(85) ? ' ' : char('a' + r.below(26));
                s += r.answer();
                break;
            }
            case 1:  // an answer, blanks to around the 255th character, and maybe more
                s += r.answer();
                s += std::string(230 + r.below(40), ' ');
                if (r.percent(60)) s += r.pick({"NO", "N", " ", "\"", "Y", "\xFE"});
                break;
            default:  // a full line, then Home, Ins (Ctrl-K, Ctrl-R) and a character at its front
                s += r.answer();
                s += std::string(250 + r.below(10), ' ');
                s += "\x0B\x12";
                s += r.pick({"N", " ", "Y"});
                break;
            }
        } else if (r.percent(20)) {
            for (int n = 1 + int(r.below(12)); n > 0; --n) s += char(r.below(256));
        } else {
            std::string a = r.answer();
            if (r.percent(25)) a.insert(r.below(a.size() + 1), 1, char(r.pick({0x00, 0x08, 0x1B, 0x0B, 0x12, 0x1C, 0x1D,
                                                                                0x05, 0x02, 0x06, 0xFE, 0x7F, 0xE9, 0x1A, 0x07, 0x09})));
            s += a;
        }
        if (r.percent(4)) s += char(0x03);  // the Break
        s += r.pick(line_ends);
    }
    return s;
}

// QBASIC.EXE as the run finds it, and a fault of its disk at times.
void target_file(Random& r, test::Scenario& s) {
    const int kind = int(r.below(100));
    if (kind < 7) return;  // missing
    if (kind < 12) {       // a folder in its place
        s.files.push_back({"QBASIC.EXE", 0, false, true, {}});
        return;
    }
    using test::pattern_at;
    static const uint32_t sizes[] = {0,   1000, pattern_at - 1, pattern_at, pattern_at + 4, pattern_at + 5, pattern_at + 15,
                                     pattern_at + 16, pattern_at + 17, 200000};
    uint32_t size = r.percent(40) ? test::target_size : r.percent(70) ? uint32_t(pattern_at - 4 + r.below(23)) : r.pick(sizes);
    test::ScenarioFile f{"QBASIC.EXE", size, r.percent(12), false, {}};
    // The pattern, near misses, the patched bytes, or nothing but the fill.
    static const std::string near_misses[] = {"*.txt", "*.TXt", "*.TX ", std::string("*.*\0\0", 5), ".*TXT", "*,TXT"};
    if (r.percent(85)) {
        uint32_t at = r.percent(90) ? pattern_at : r.percent(50) ? pattern_at - 1 : pattern_at + 1;
        f.puts.emplace_back(at, r.percent(70) ? std::string("*.TXT") : r.pick(near_misses));
    }
    s.files.push_back(f);
    if (r.percent(6)) s.faults.push_back(r.percent(50) ? "write-protect-at-write" : "not-ready-at-write");
}

void display(Random& r, test::Scenario& s) {
    static const test::Display displays[] = {{"vga", 1, 25}, {"vga", 3, 50}, {"vga", 7, 25}, {"ega", 3, 25}, {"ega", 3, 43},
                                             {"ega", 1, 25}, {"cga", 3, 25}, {"cga", 1, 25}, {"mda", 7, 25}};
    if (r.percent(30)) s.display = r.pick(displays);
}

}  // namespace

std::string generate_scenario(uint64_t seed) {
    Random r(seed);
    test::Scenario s;
    s.name = "generated";
    s.title = "generated from seed " + std::to_string(seed);
    // The file first, then the display: the order the seeds are drawn in.
    target_file(r, s);
    display(r, s);

    std::vector<uint16_t> keys;
    bool leftovers = false;
    const int input = int(r.below(100));
    if (input < 25) {
        s.stdin_bytes = input_bytes(r);
    } else if (input < 27) {
        s.stdin_device = "NUL";
    } else {
        // Lines until one is taken or the keys run long; a break at times.
        const bool paste = r.percent(4);
        const size_t budget = paste ? 300 : 6 + r.below(24);
        Dialogue d;
        while (keys.size() < budget) {
            if (paste) {
                if (r.percent(50)) {
                    for (size_t n = 240 + r.below(25); n > 0; --n) keys.push_back(char_word(r.percent(90) ? ' ' : 'N'));
                    for (char c : std::string(r.answer())) keys.push_back(char_word(c));
                } else {
                    // An answer and blanks past the end of the line, and maybe more.
                    for (char c : std::string(r.answer())) keys.push_back(char_word(c));
                    for (size_t n = 240 + r.below(25); n > 0; --n) keys.push_back(space);
                    if (r.percent(50)) keys.push_back(r.pick({char_word('N'), space, left, home, ins, uint16_t(0x00FD)}));
                    if (r.percent(50)) keys.push_back(char_word(r.percent(50) ? 'N' : ' '));
                }
                keys.push_back(enter);
            } else {
                std::vector<uint16_t> line = keyboard_line(r);
                keys.insert(keys.end(), line.begin(), line.end());
            }
            d = keyboard_dialogue(keys);
            if (d.end != Dialogue::keys_ran_out) break;
        }
        if (r.percent(12)) keys.insert(keys.begin() + long(r.below(keys.size() + 1)), r.percent(50) ? ctrl_c : ctrl_break);
        d = keyboard_dialogue(keys);
        if (d.end == Dialogue::keys_ran_out) keys.insert(keys.end(), {char_word('N'), enter});
        else keys.resize(d.keys_used);
        // Keys typed ahead past the answer: a break while the file is worked
        // on, or keys left for the wait after a failure.
        if (d.end == Dialogue::answered && keys.size() < 14 && r.percent(12)) {
            static const uint16_t past[] = {ctrl_c, ctrl_c, ctrl_break, space, char_word('x')};
            keys.push_back(r.pick(past));
            leftovers = true;
        }
    }
    if (r.percent(20)) s.stdout_redirected = true;

    // At most the keys a BIOS buffer holds ahead; the rest as the program
    // waits, then one key for a wait after a failure.
    constexpr size_t buffer = bios_data::keyboard_buffer_keys;
    size_t ahead = keys.size() <= buffer && r.percent(85) ? keys.size() : std::min<size_t>(keys.size(), r.below(buffer + 1));
    // A paste (the model alone plays it) and keys past the answer go in ahead.
    if (keys.size() > 31 || leftovers) ahead = keys.size();
    static const uint16_t last_keys[] = {space, space, space, space, enter, char_word('x'), ctrl_c, ctrl_break};
    std::vector<uint16_t> later(keys.begin() + long(ahead), keys.end());
    // The key for a wait after a failure, only where the program waits for
    // it: a key typed when no one waits would reach the shell. KEYLATER
    // types its last word again and again, so a break is followed by a
    // key the shell can be given.
    later.push_back(r.pick(last_keys));
    s.keys.assign(keys.begin(), keys.begin() + long(ahead));
    s.keys_later = later;
    if (play_model(s, ModelWays::dosbox).unread_keys > 0) s.keys_later.pop_back();
    if (!s.keys_later.empty() && (s.keys_later.back() == ctrl_c || s.keys_later.back() == ctrl_break))
        s.keys_later.push_back(space);

    s.runners.clear();
    for (Machine m : all_machines)
        if (can_stage(m, s)) s.runners.push_back(machine_name(m));
    return test::scenario_text(s);
}

}  // namespace differential
