/*
 * Appends the modelled PC's outcome to a set-up text as expectation lines for exit code, screen,
 * cursor, redirected output and file. If the model did not finish, a "#" line with its failure
 * takes their place.
 */
#include "tests/differential/keepable.h"

#include <cstdio>

#include "tests/differential/compare.h"

namespace differential {

std::string keepable(const std::string& setup, const test::Scenario& s, const Outcome& model) {
    std::string out = setup;
    if (!model.finished) return out + "# the modelled PC did not finish: " + model.failure + "\n";
    out += "exit: " + std::to_string(model.exit_code) + "\nscreen:\n";
    int last = 0;
    // Blank rows below the last filled one are dropped; those above it stay as a bare bar.
    for (int r = 1; r <= model.rows; ++r)
        if (!model.row(r).empty()) last = r;
    for (int r = 1; r <= last; ++r) out += "|" + mask_segment(model.row(r)) + "\n";
    out += "cursor: " + std::to_string(model.cursor_row) + " " + std::to_string(model.cursor_col) + "\n";
    if (s.stdout_redirected) out += "output: " + shown(mask_segment(model.output)) + "\n";
    const test::ScenarioFile* f = s.file("QBASIC.EXE");
    if (model.file_folder) out += "expect-folder: QBASIC.EXE\n";
    else if (model.file_absent) out += "expect-absent: QBASIC.EXE\n";
    else {
        std::vector<uint8_t> before = f && !f->folder ? f->bytes() : std::vector<uint8_t>{};
        if (before == model.file) return out + "expect-file: QBASIC.EXE unchanged\n";
        // A file cut short shows only in this size, since the runs below list bytes still present.
        out += "expect-file: QBASIC.EXE " + std::to_string(model.file.size());
        for (size_t i = 0; i < model.file.size();) {
            if (i < before.size() && before[i] == model.file[i]) {
                ++i;
                continue;
            }
            out += " " + std::to_string(i) + ":";
            // Bytes past the old end count as changed: 10 20 30 turned into 10 21 31 40 gives "4
            // 1:213140".
            for (; i < model.file.size() && !(i < before.size() && before[i] == model.file[i]); ++i) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%02X", model.file[i]);
                out += buf;
            }
        }
        out += "\n";
    }
    return out;
}

}  // namespace differential
