/*
 * Works out how the dialogue of a scenario ends and what exit code and change of the file follow,
 * without running the program. dialogue_of picks the source of the answer, redirected bytes, a
 * device or key words, and the reference editor turns bytes or keys into a Dialogue. expected_of
 * then weighs that Dialogue against the target file and the faults.
 */
#include "tests/differential/reference.h"

#include <cstdint>

#include "tests/fuzz/reference_editor.h"
#include "tests/support/target_file.h"

namespace differential {

namespace {

// BIOS key words: scan code in the high byte, character in the low one, so 0x314E is N.
constexpr uint16_t esc = 0x011B, key_n = 0x314E, enter = 0x1C0D;

fuzz::Answer typed(const std::vector<uint16_t>& keys, size_t n) {
    std::vector<fuzz::KeyEvent> events;
    for (size_t i = 0; i < n; ++i) events.push_back({keys[i], i + 1 == n});
    return fuzz::type_at_keyboard(events);
}

Dialogue dialogue(const fuzz::Answer& a) {
    Dialogue d;
    d.lines = int(a.lines.size());
    d.answer = a.answer;
    d.lost = a.answer_lost;
    d.end = a.end == fuzz::InputEnd::answered ? Dialogue::answered
            : a.end == fuzz::InputEnd::stopped ? Dialogue::broke
                                                : Dialogue::input_ended;
    return d;
}

// The reference gives a Ctrl-Break when the keys run out: they ran out if
// a line typed after them would still be taken.
bool ran_out(const std::vector<uint16_t>& keys, size_t n) {
    // A real break and keys that ran out both read as stopped. With Esc, N and Enter added, a real
    // break stays stopped, while a dialogue still waiting takes N as its answer.
    if (typed(keys, n).end != fuzz::InputEnd::stopped) return false;
    std::vector<uint16_t> more(keys.begin(), keys.begin() + long(n));
    more.insert(more.end(), {esc, key_n, enter});
    return typed(more, more.size()).end == fuzz::InputEnd::answered;
}

int beeps(const std::vector<uint16_t>& keys, size_t n) {
    fuzz::Answer a = typed(keys, n);
    int total = a.unfinished.beeps;
    for (const fuzz::TypedLine& line : a.lines) total += line.beeps;
    return total;
}

// The keys typed ahead as a kernel's break checks leave them; MS-DOS makes
// none at a beep.
std::vector<uint16_t> kernel_keys(const test::Scenario& s, bool msdos) {
    const bool console = !s.stdout_redirected && !s.stdout_device && !msdos;
    std::vector<uint16_t> kept;
    bool checked = true;  // the program's first calls
    for (uint16_t key : s.keys) {
        // A dropped break leaves checked as it was, so several in a row go together, at the start
        // or right after a key that beeped.
        if (key == 0x0000 && checked) continue;
        kept.push_back(key);
        checked = console && beeps(kept, kept.size()) > beeps(kept, kept.size() - 1);
    }
    return kept;
}

bool writable(const test::ScenarioFile& f, const test::Scenario& s) {
    return !f.read_only && s.faults.empty();  // every fault stops the write
}

}  // namespace

std::optional<std::string> item_of(const std::string& line) {
    std::string item;
    if (!fuzz::take_item(line, item)) return std::nullopt;
    return item;
}

Dialogue keyboard_dialogue(const std::vector<uint16_t>& keys) {
    if (ran_out(keys, keys.size())) {
        Dialogue d;
        d.end = Dialogue::keys_ran_out;
        d.keys_used = keys.size();
        return d;
    }
    // The first keys that decide it: those after them are left unread.
    size_t n = 1;
    while (n < keys.size() && ran_out(keys, n)) ++n;
    // For Y, Enter, N the first key alone runs out and the first two are answered, so n is 2 and N
    // stays unread.
    Dialogue d = dialogue(typed(keys, n));
    d.keys_used = n;
    return d;
}

Dialogue input_dialogue(const std::string& bytes) { return dialogue(fuzz::type_redirected(bytes)); }

Dialogue dialogue_of(const test::Scenario& s, bool kernel, bool msdos) {
    if (s.stdin_bytes) return input_dialogue(*s.stdin_bytes);
    if (s.stdin_device) return Dialogue{Dialogue::input_ended, {}, 0, 0};  // NUL: at its end at once
    std::vector<uint16_t> keys = kernel ? kernel_keys(s, msdos) : s.keys;
    // Later keys join after the filter, so a break among them is kept.
    keys.insert(keys.end(), s.keys_later.begin(), s.keys_later.end());
    return keyboard_dialogue(keys);
}

Expected expected_of(const test::Scenario& s, const Dialogue& d) {
    Expected e;
    const bool yes = d.end == Dialogue::answered && (d.answer == "Y" || d.answer == "y") && !d.lost;
    const test::ScenarioFile* f = s.file("QBASIC.EXE");
    bool pattern = false;
    const uint32_t pattern_end = test::pattern_at + uint32_t(test::pattern.size());
    if (f && !f->folder && f->size >= pattern_end) {
        std::vector<uint8_t> b = f->bytes();
        pattern = std::string(b.begin() + test::pattern_at, b.begin() + pattern_end) == test::pattern;
    }
    e.patch = yes && pattern && f && writable(*f, s);
    // A Y that cannot patch gives 1, another accepted answer 0, a break or ended input 1. Keys
    // that ran out leave it unset.
    if (d.end == Dialogue::answered) e.exit_code = yes && !e.patch ? 1 : 0;
    else if (d.end != Dialogue::keys_ran_out) e.exit_code = 1;
    return e;
}

}  // namespace differential
