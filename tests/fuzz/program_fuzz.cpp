// Fuzzes the whole program on the modelled PC. One input chooses the
// machine, the file, the injected faults and the keys (fuzz_setup.h); the
// outcome is checked against what the keys must give (reference_editor.h)
// and what the file steps must do (reference_file.h): the file is patched
// only after an answer of Y or y, the exit code, the messages and the
// beeps are the ones due, and the machine's state is given back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios_data.h"
#include "platform/entry.h"
#include "platform/virtual/machine.h"
#include "tests/fuzz/fuzz_setup.h"
#include "tests/fuzz/messages.h"
#include "tests/support/scenario.h"

namespace {

using namespace fuzz;

const std::string crlf = "\r\n";

[[noreturn]] void fault(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "FAULT: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fault(what);
}

// The detail is worked out only for a fault.
template <typename Detail>
void check(bool ok, const char* what, Detail detail) {
    if (!ok) fault(what, detail());
}

std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Plain loops: libFuzzer takes every memcmp of a run for a comparison of
// the program's, which costs time and guides it nowhere.
bool same(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool contains(const std::string& s, const std::string& part) {
    if (part.empty()) return true;
    const char* end = s.data() + s.size();
    for (const char* at = s.data(); size_t(end - at) >= part.size(); ++at) {
        at = static_cast<const char*>(std::memchr(at, part[0], size_t(end - at) - part.size() + 1));
        if (!at) return false;
        size_t i = 1;
        while (i < part.size() && at[i] == part[i]) ++i;
        if (i == part.size()) return true;
    }
    return false;
}

// What the run must end with, worked out without the program.
struct Expected {
    bool usage = false;  // FILTMEND /?
    bool int20 = false;
    bool refused_dos = false;
    Answer answer;
    bool yes = false;
    FileOutcome file;
    int exit_code = 0;
    bool key_wait = false;
};

// The command tail /?, blanks around it allowed.
bool asks_usage(const std::string& tail) {
    size_t at = tail.find_first_not_of(" \t");
    return at != std::string::npos && tail.compare(at, 2, "/?") == 0 &&
           tail.find_first_not_of(" \t", at + 2) == std::string::npos;
}

Expected expect(const Setup& s) {
    Expected e;
    if (s.dos_major >= 2 && asks_usage(s.command_tail)) {
        e.usage = true;
        e.file.after = s.file.bytes;
        return e;
    }
    if (s.dos_major < 2) {
        e.int20 = true;
        e.file.after = s.file.bytes;
        return e;
    }
    if (s.dos_major == 2 && s.dos_minor < 10) {
        e.refused_dos = true;
        e.exit_code = 1;
        e.file.after = s.file.bytes;
        return e;
    }
    // The NUL device as standard input is at its end at once.
    std::string input = s.to_null_device ? std::string() : s.stdin_bytes;
    e.answer = s.stdin_redirected ? type_redirected(input) : type_at_keyboard(key_events(s));
    e.yes = e.answer.end == InputEnd::answered && (same(e.answer.answer, "Y") || same(e.answer.answer, "y")) &&
            !e.answer.answer_lost;
    if (e.yes) {
        e.file = expect_file_steps(s.file);
        e.exit_code = e.file.reports.empty() && e.file.success_line ? 0 : 1;
    } else {
        e.file.after = s.file.bytes;
        e.exit_code = e.answer.end == InputEnd::answered ? 0 : 1;
    }
    bool failed = e.answer.end != InputEnd::answered || !e.file.reports.empty();
    e.key_wait = failed && !s.stdin_redirected && !s.stdout_redirected;
    return e;
}

// The usage text as the usage scenario has it, read once.
const std::string& usage_text() {
    static const std::string text = test::load_scenario(SCENARIO_DIR "/usage-redirected.scn").output.value();
    return text;
}

std::string report(uint16_t n) { return crlf + error_text(n) + location + "XXXX" + crlf; }

// Standard output, when it is redirected: all of it is known but the
// offsets of the reports.
std::string expected_stdout(const Expected& e, bool extra_beep) {
    if (e.int20) return "";
    if (e.usage) return usage_text();
    if (e.refused_dos) return crlf + old_dos + crlf;
    std::string out = warning_1 + crlf + warning_2 + crlf;
    const Answer& a = e.answer;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        out += prompt + std::string(size_t(a.lines[i].beeps), '\a') + a.lines[i].text + crlf;
        bool refused = i + 1 < a.lines.size() || a.end != InputEnd::answered;
        if (refused) out += crlf + redo + crlf;
    }
    if (a.end != InputEnd::answered) {
        out += prompt + std::string(size_t(a.unfinished.beeps + (extra_beep ? 1 : 0)), '\a');
        out += a.end == InputEnd::stopped ? break_text : report(62);
        return out;
    }
    if (e.file.success_line) out += success + crlf;
    if (e.file.abort_lines) out += abort_1 + crlf + abort_2 + crlf + abort_3 + crlf;
    for (uint16_t n : e.file.reports) out += report(n);
    return out;
}

// The reports' offsets, four hex digits, as XXXX.
std::string without_offsets(std::string s) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (size_t at = 0; at + location.size() <= s.size(); ++at) {
        size_t i = 0;
        while (i < location.size() && s[at + i] == location[i]) ++i;
        if (i < location.size()) continue;
        size_t digits = at + location.size();
        bool offset = digits + 4 <= s.size();
        for (size_t i = 0; offset && i < 4; ++i) offset = hex(s[digits + i]);
        if (offset) s.replace(digits, 4, "XXXX");
    }
    return s;
}

std::string screen_text(const virt::Machine& m) {
    const uint8_t* cells = m.memory.data() + uint32_t(m.text_segment()) * 16 + m.bda16(bios_data::page_offset);
    std::string s(size_t(m.rows() * m.columns()), ' ');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char(cells[2 * i]);
    return s;
}

// A typed line could show a message's text itself, or part of it next to
// other text: the message's absence is then not checked.
bool typed(const Answer& a, const std::string& text) {
    auto shows_part = [&](const std::string& line) {
        for (size_t at = 0; at + 6 <= text.size(); ++at)
            for (size_t from = 0; from + 6 <= line.size(); ++from) {
                size_t i = 0;
                while (i < 6 && line[from + i] == text[at + i]) ++i;
                if (i == 6) return true;
            }
        return false;
    };
    for (const TypedLine& l : a.lines)
        if (shows_part(l.text)) return true;
    return shows_part(a.unfinished.text);
}

void check_screen(const virt::Machine& m, const Expected& e, const std::string& screen) {
    if (m.mode_sets > 0) return;  // the mode set back at the end cleared the screen
    // The end takes a key line off the last row, and with it any part of
    // a message that DOS wrote there.
    bool last_row_blanked = e.answer.key_line_toggles % 2 != 0;
    auto expect_shown = [&](bool due, const std::string& text, const char* what) {
        if (due) {
            if (!last_row_blanked) check(contains(screen, text), what, [&] { return shown(screen); });
        } else if (contains(screen, text)) {
            check(typed(e.answer, text), what, [&] { return shown(screen); });
        }
    };
    if (e.usage) {
        check(contains(screen, "FILTMEND /?   shows this text."), "the usage text is not shown", [&] { return shown(screen); });
        return;
    }
    if (e.refused_dos) {
        check(contains(screen, old_dos), "the refusal of an old DOS is not shown", [&] { return shown(screen); });
        return;
    }
    expect_shown(e.file.success_line, success, "the success line and the outcome disagree");
    expect_shown(e.file.abort_lines, abort_1, "the abort lines and the outcome disagree");
    expect_shown(e.key_wait, hit_any_key, "the key wait and the outcome disagree");
    expect_shown(e.answer.end == InputEnd::stopped, break_text, "*Break* and the outcome disagree");
    if (last_row_blanked) return;
    for (uint16_t n : e.file.reports)
        check(contains(screen, error_text(n) + location), "a report due is not shown", [&] { return error_text(n) + "\n" + shown(screen); });
    if (e.answer.end == InputEnd::past_end)
        check(contains(screen, error_text(62) + location), "the end of input is not reported", [&] { return shown(screen); });
    if (e.file.reports.empty() && e.answer.end != InputEnd::past_end && contains(screen, location.substr(1)))
        check(typed(e.answer, location), "a report that is not due", [&] { return shown(screen); });
}

// DOS goes on at column 1 below everything the run wrote: nothing but
// blanks from the cursor's row down. A Break without the key wait leaves
// the cursor after "*Break*" instead.
void check_end_cursor(const virt::Machine& m, const Setup& s, const Expected& e, const std::string& screen) {
    if (s.stdout_redirected || m.mode_sets > 0 || e.int20) return;
    if (e.answer.end == InputEnd::stopped && !e.key_wait) return;
    if (e.answer.key_line_toggles % 2 != 0) return;  // the key line's row is blanked after the cursor is placed
    size_t from = size_t(m.cursor_row()) * m.columns();
    bool blank_below = true;
    for (size_t i = from; i < screen.size() && blank_below; ++i) blank_below = screen[i] == ' ' || screen[i] == 0;
    check(m.cursor_col() == 0 && blank_below, "DOS would not go on below what the run wrote", [&] {
        return "cursor " + std::to_string(m.cursor_row()) + "," + std::to_string(m.cursor_col()) + "\n" + shown(screen);
    });
}

int beeps_heard(const virt::Machine& m) {
    int n = m.beeps;
    for (char c : m.stdout_bytes) n += c == '\a';
    return n;
}

int beeps_due(const Answer& a) {
    int n = a.unfinished.beeps;
    for (const TypedLine& l : a.lines) n += l.beeps;
    return n;
}

void check_state(const virt::Machine& m, const Setup& s, const Expected& e) {
    for (uint8_t v : {uint8_t(0x00), uint8_t(0x04), uint8_t(0x24)}) {
        pc::FarPtr now = m.vector(v), was = m.dos_vector(v);
        check(now.segment == was.segment && now.offset == was.offset, "an interrupt vector is not given back");
    }
    check(m.break_flag == s.break_flag, "the break flag is not given back");
    check(m.video_mode() == s.mode, "the video mode is not given back");
    uint16_t start_shape = uint16_t(s.shape_start << 8 | s.shape_end);
    if (e.int20 || e.usage || e.refused_dos || s.shape_start <= s.shape_end) {
        check(m.cursor_shape() == start_shape, "the cursor shape is not given back");
    } else {
        check((m.cursor_shape() >> 8) <= (m.cursor_shape() & 0xFF), "the cursor is left invisible or split");
    }
}

void check_file(const virt::Machine& m, const Setup& s, const Expected& e) {
    const FileCase& f = s.file;
    if (!e.yes) check(m.disk.paths_opened.empty(), "the file is opened without the answer Y");
    switch (f.kind) {
    case FileKind::missing:
        check(!m.disk.exists("QBASIC.EXE"), "a missing file is created");
        return;
    case FileKind::folder:
        check(m.disk.is_folder("QBASIC.EXE"), "the folder is not left a folder");
        return;
    default:
        break;
    }
    const virt::FileBytes* now = m.disk.file("QBASIC.EXE");
    check(now != nullptr, "the file is gone");
    // What the user meant, whatever the editor's rules: a file written is
    // one the user answered Y for, on the line as it was typed.
    if (*now != f.bytes) {
        std::string item;
        bool typed_yes = e.answer.end == InputEnd::answered && take_item(e.answer.answer_as_typed, item) &&
                         (same(item, "Y") || same(item, "y"));
        check(typed_yes, "the file is written though the line as typed is not Y",
              [&] { return "typed: [" + shown(e.answer.answer_as_typed) + "]"; });
    }
    if (*now == e.file.after) return;
    std::string detail = "size " + std::to_string(now->size()) + ", due " + std::to_string(e.file.after.size());
    if (now->size() > record_at && e.file.after.size() > record_at) {
        std::string got, due;
        for (uint32_t i = record_at; i < record_at + 16 && i < now->size(); ++i) got += char((*now)[i]);
        for (uint32_t i = record_at; i < record_at + 16 && i < e.file.after.size(); ++i) due += char(e.file.after[i]);
        detail += "\nrecord " + shown(got) + "\ndue    " + shown(due);
    }
    fault(e.yes ? "the file is not what the file steps must leave" : "the file is changed without the answer Y", detail);
}

// For the one who mends a fault: the run as the checks saw it.
void show_run(const virt::Machine& m, const Setup& s, const Expected& e, int code) {
    std::fprintf(stderr, "DOS %d.%02d, adapter %d, mode %02Xh, %d rows; exit %d (due %d); mode sets %d\n", s.dos_major,
                 s.dos_minor, int(s.adapter), s.mode, s.rows, code, e.exit_code, m.mode_sets);
    for (const TypedLine& l : e.answer.lines) std::fprintf(stderr, "line due: [%s]\n", shown(l.text).c_str());
    std::fprintf(stderr, "answer due: [%s], end %d, lost %d, as typed [%s]\n", shown(e.answer.answer).c_str(),
                 int(e.answer.end), int(e.answer.answer_lost), shown(e.answer.answer_as_typed).c_str());
    for (uint16_t n : e.file.reports) std::fprintf(stderr, "report due: %d\n", n);
    for (int row = 1; row <= m.rows(); ++row) std::fprintf(stderr, "|%s\n", shown(m.row_text(row)).c_str());
    std::fprintf(stderr, "stdout: %s\n", shown(m.stdout_bytes).c_str());
    for (const virt::Call& c : m.calls) std::fprintf(stderr, "%02X:%02X%02X ", c.vector, c.ah, c.al);
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup s = decode(data, size);
    Expected e = expect(s);

    KeyFeed feed(s.key_groups);
    virt::Machine m;
    stage(m, s, feed);
    m.trace_calls = std::getenv("FUZZ_SHOW") != nullptr;
    int code = -1;
    try {
        code = m.run([] { program_entry(); });
    } catch (const virt::KeyboardExhausted&) {
        fault("the program does not end: it keeps reading keys");
    }

    if (std::getenv("FUZZ_SHOW")) show_run(m, s, e, code);
    check(m.terminated_by_int20 == e.int20, "the end through interrupt 20h and the DOS version disagree");
    check(code == e.exit_code, "wrong exit code", [&] { return "got " + std::to_string(code) + ", due " + std::to_string(e.exit_code); });
    check_file(m, s, e);
    if (!e.int20) check_state(m, s, e);

    if (s.stdout_redirected) {
        std::string got = without_offsets(m.stdout_bytes);
        bool matches = s.to_null_device ? got.empty() :
                       (same(got, without_offsets(expected_stdout(e, false))) ||
                        (e.answer.may_beep_at_end && same(got, without_offsets(expected_stdout(e, true)))));
        check(matches, "standard output is not what the keys and the outcome give", [&] { return "got: " + shown(got) + "\ndue: " + shown(expected_stdout(e, false)); });
    } else {
        check(m.stdout_bytes.empty(), "bytes on standard output that is not redirected");
        std::string screen = screen_text(m);
        check_screen(m, e, screen);
        check_end_cursor(m, s, e, screen);
    }
    if (!e.int20 && !e.refused_dos && !e.usage) {
        // Beeps written to the NUL device are heard by no one.
        bool silent = s.stdout_redirected && s.to_null_device;
        int heard = beeps_heard(m), due = silent ? 0 : beeps_due(e.answer);
        check(heard == due || (e.answer.may_beep_at_end && heard == due + 1), "wrong number of beeps", [&] { return "heard " + std::to_string(heard) + ", due " + std::to_string(due); });
    }
    return 0;
}
