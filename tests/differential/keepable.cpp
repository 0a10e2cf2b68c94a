/*
 * Fills a scenario's expectations from one outcome of the modelled PC and gives back its text. The
 * scenario is taken by value, so the caller's stays as it was. An unfinished run gets no
 * expectations, just its set-up and a # line with the failure.
 */
#include "tests/differential/keepable.h"

#include "tests/differential/compare.h"

namespace differential {

std::string keepable(test::Scenario s, const Outcome& model) {
    if (!model.finished) return test::scenario_text(s) + "# the modelled PC did not finish: " + model.failure + "\n";
    s.exit_code = model.exit_code;
    int last = 0;
    // Blank rows after the last text are dropped, those between are kept so that row numbers hold.
    for (int r = 1; r <= model.rows; ++r)
        if (!model.row(r).empty()) last = r;
    s.screen.emplace();
    for (int r = 1; r <= last; ++r) s.screen->push_back(mask_segment(model.row(r)));
    s.cursor = {model.cursor_row, model.cursor_col};
    if (s.stdout_redirected) s.output = mask_segment(model.output);
    test::ExpectedFile e;
    e.name = "QBASIC.EXE";
    const test::ScenarioFile* f = s.file(e.name);
    std::vector<uint8_t> before = f && !f->folder ? f->bytes() : std::vector<uint8_t>{};
    if (model.file_folder) {
        e.folder = true;
    } else if (model.file_absent) {
        e.absent = true;
    } else if (before == model.file) {
        e.unchanged = true;
    } else {
        // The runs of bytes that differ from the file as it was.
        e.size = uint32_t(model.file.size());
        // ABCD turned into ABXYE gives one change, XYE at 2: a byte past the old end counts as
        // different.
        for (size_t i = 0; i < model.file.size();) {
            if (i < before.size() && before[i] == model.file[i]) {
                ++i;
                continue;
            }
            size_t from = i;
            for (; i < model.file.size() && !(i < before.size() && before[i] == model.file[i]); ++i) {
            }
            e.changes.emplace_back(uint32_t(from), std::string(model.file.begin() + long(from), model.file.begin() + long(i)));
        }
    }
    s.expected_files.push_back(e);
    return test::scenario_text(s);
}

}  // namespace differential
