/*
 * Compares what one test scenario did on the model with what it did on another machine, and checks
 * a single outcome against the expected file and exit code. disagreements gathers the fields that
 * differ, each as text with both values under each other, and then drops those that masked()
 * accepts as known for that machine. oracle_breaches works out the bytes the file should hold from
 * the scenario itself and needs no second machine. An empty list from either means that there is
 * nothing to report.
 */
#include "tests/differential/compare.h"

#include <algorithm>
#include <cstdio>

#include "tests/differential/known_differences.h"
#include "tests/support/target_file.h"

namespace differential {

namespace {

std::string number(long v) { return std::to_string(v); }

std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

// The name is padded to eight characters and one blank, the width of "model:" with its blanks, so
// the two values line up. It must not be longer than eight, because the unsigned subtraction would
// wrap to a huge count.
std::string side_by_side(const std::string& model, const std::string& seen, const char* other) {
    return "\n    model:   " + model + "\n    " + other + std::string(8 - std::string(other).size(), ' ') + " " + seen;
}

// An empty value means not known, and then no difference is claimed.
bool given_back_differs(const std::optional<bool>& a, const std::optional<bool>& b) { return a && b && *a != *b; }

std::string yes_no(const std::optional<bool>& v) { return !v ? "?" : *v ? "given back" : "not given back"; }

std::string file_state(const Outcome& o) {
    if (o.file_absent) return "absent";
    if (o.file_folder) return "a folder";
    return number(long(o.file.size())) + " bytes";
}

// The first byte where two files differ, shown with its neighbours.
std::string file_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // When one file is the start of the other, i stops at the shorter length and that side shows
    // no bytes: 01 02 against 01 02 03 gives "at 2: (2 bytes)  /  at 2: 03 (3 bytes)".
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    auto around = [i](const std::vector<uint8_t>& v) {
        std::string s = "at " + number(long(i)) + ":";
        for (size_t j = i; j < v.size() && j < i + 8; ++j) s += " " + hex(v[j]);
        return s + " (" + number(long(v.size())) + " bytes)";
    };
    return around(a) + "  /  " + around(b);
}

// The rows with the load segment masked, also where the report wraps from
// one row onto the next.
std::vector<std::string> masked_rows(const Outcome& o, bool segment) {
    std::string all;
    for (uint16_t cell : o.cells) all += char(cell & 0xFF);
    if (segment) all = mask_segment(all);
    std::vector<std::string> rows;
    // The test of columns keeps the loop from standing still when the width is 0. Masking replaces
    // four characters by four, so the rows are still cut at the right places.
    for (size_t at = 0; o.columns && at < all.size(); at += o.columns) {
        std::string row = all.substr(at, o.columns);
        // For a blank row the search finds nothing, and npos + 1 wraps to 0, which erases the
        // whole row.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::string mask_segment(const std::string& text) {
    static const std::string marker = "at address ";
    std::string s = text;
    for (size_t at = s.find(marker); at != std::string::npos; at = s.find(marker, at + 1)) {
        size_t seg = at + marker.size();
        // Turns "at address 1A2B:0100" into "at address SSSS:0100". Text that ends before the
        // colon, or has none there, stays as it is.
        if (seg + 5 <= s.size() && s[seg + 4] == ':') s.replace(seg, 4, "SSSS");
    }
    return s;
}

std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c == '\\') s += "\\\\";
        else if (c < 0x20 || c > 0x7E) s += "\\x" + hex(c);
        else s += char(c);
    }
    return s;
}

std::vector<Difference> disagreements(const test::Scenario& s, Machine other, const Outcome& model, const Outcome& seen) {
    std::vector<Difference> all;
    const char* name = machine_name(other);
    auto add = [&](const char* field, const std::string& a, const std::string& b) {
        all.push_back({field, side_by_side(a, b, name)});
    };
    // When a run did not finish, the other fields are not compared. Two unfinished runs count as
    // agreeing even if their failure texts differ, and a difference in finishing is returned
    // without asking masked().
    if (!model.finished || !seen.finished) {
        if (model.finished != seen.finished)
            add("finished", model.finished ? "finished" : model.failure, seen.finished ? "finished" : seen.failure);
        return all;
    }
    const bool segment = masked(other, "load-segment", s, model, seen);
    auto text = [segment](const std::string& t) { return segment ? mask_segment(t) : t; };
    if (model.exit_code != seen.exit_code) add("exit", number(model.exit_code), number(seen.exit_code));
    if (model.mode != seen.mode || model.columns != seen.columns || model.rows != seen.rows)
        add("display", "mode " + hex(model.mode) + ", " + number(model.columns) + "x" + number(model.rows),
            "mode " + hex(seen.mode) + ", " + number(seen.columns) + "x" + number(seen.rows));
    else {
        const std::vector<std::string> a = masked_rows(model, segment), b = masked_rows(seen, segment);
        for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
            if (a[r] != b[r]) {
                add("screen", "row " + number(long(r) + 1) + " |" + a[r], "row " + number(long(r) + 1) + " |" + b[r]);
                break;
            }
        }
        for (size_t i = 0; i < model.cells.size() && i < seen.cells.size(); ++i)
            if ((model.cells[i] >> 8) != (seen.cells[i] >> 8)) {
                // Turns the cell index into places counted from 1: cell 165 of an 80-column screen
                // is row 3 column 6, from 165 / 80 = 2 and 165 % 80 = 5.
                std::string where = "row " + number(long(i / model.columns) + 1) + " column " + number(long(i % model.columns) + 1);
                add("attributes", where + ": " + hex(model.cells[i] >> 8u), where + ": " + hex(seen.cells[i] >> 8u));
                break;
            }
    }
    if (model.cursor_row != seen.cursor_row || model.cursor_col != seen.cursor_col)
        add("cursor", number(model.cursor_row) + " " + number(model.cursor_col),
            number(seen.cursor_row) + " " + number(seen.cursor_col));
    // Compared with the segment masked, but reported unmasked so that the reader sees the real
    // bytes.
    if (text(model.output) != text(seen.output)) add("output", shown(model.output), shown(seen.output));
    // Contents are compared only when both sides agree on being absent or a folder. The two calls
    // of file_difference swap their arguments, so each side lists its own bytes first.
    if (model.file_absent != seen.file_absent || model.file_folder != seen.file_folder)
        add("file", file_state(model), file_state(seen));
    else if (model.file != seen.file)
        add("file", file_difference(model.file, seen.file), file_difference(seen.file, model.file));
    if (given_back_differs(model.vectors_back, seen.vectors_back)) add("vectors", yes_no(model.vectors_back), yes_no(seen.vectors_back));
    if (given_back_differs(model.break_flag_back, seen.break_flag_back)) add("break", yes_no(model.break_flag_back), yes_no(seen.break_flag_back));
    if (given_back_differs(model.bios_break_clear, seen.bios_break_clear))
        add("bios-break", model.bios_break_clear.value_or(false) ? "clear" : "set", seen.bios_break_clear.value_or(false) ? "clear" : "set");
    if (given_back_differs(model.mode_back, seen.mode_back)) add("mode-back", yes_no(model.mode_back), yes_no(seen.mode_back));
    if (given_back_differs(model.cursor_shape_back, seen.cursor_shape_back))
        add("shape-back", yes_no(model.cursor_shape_back), yes_no(seen.cursor_shape_back));

    std::vector<Difference> left;
    for (const Difference& d : all)
        if (!masked(other, d.field, s, model, seen)) left.push_back(d);
    return left;
}

std::vector<Difference> oracle_breaches(const test::Scenario& s, const Expected& e, const Outcome& o) {
    std::vector<Difference> out;
    if (!o.finished) return out;  // reported as a disagreement or a failure
    const test::ScenarioFile* f = s.file("QBASIC.EXE");
    std::vector<uint8_t> want;
    std::string what;
    if (!f) {
        what = "no file";
    } else if (f->folder) {
        what = "the folder left alone";
    } else {
        want = f->bytes();
        what = "the file left alone";
        if (e.patch) {
            const size_t record_end = test::pattern_at + 16;
            // A shorter file grows with zero bytes to the end of the 16-byte record, which gives
            // the copy its room; a longer file keeps its length.
            if (want.size() < record_end) want.resize(record_end, 0);
            std::copy(test::replacement.begin(), test::replacement.end(), want.begin() + test::pattern_at);
            what = "the file patched";
        }
    }
    bool ok = f && f->folder ? o.file_folder
              : !f                    ? o.file_absent
                                      : !o.file_absent && !o.file_folder && o.file == want;
    if (!ok) out.push_back({"oracle", "\n    want " + what + ", got " + file_state(o)});
    if (e.exit_code && *e.exit_code != o.exit_code)
        out.push_back({"oracle", "\n    want exit " + number(*e.exit_code) + ", got " + number(o.exit_code)});
    return out;
}

}  // namespace differential
