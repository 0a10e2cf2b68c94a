// What a run must come to, worked out from the scenario's set-up alone: the
// answer that the dialogue accepts from the keys or from redirected
// standard input (through the fuzzer's reference line editor, written from
// the key table on its own), and from it what becomes of the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace differential {

struct Dialogue {
    enum End { answered, broke, input_ended, keys_ran_out } end = keys_ran_out;
    std::string answer;  // when answered
    bool lost = false;   // the answer's line lost a typed character: no Y
    int lines = 0;       // lines accepted, the refused ones included
    size_t keys_used = 0;  // keys (or bytes) taken up to the end
};

// The dialogue on the keyboard (key words) or on redirected input (bytes).
Dialogue keyboard_dialogue(const std::vector<uint16_t>& keys);
Dialogue input_dialogue(const std::string& bytes);
// With a kernel's ways, its break checks drop a Ctrl-Break word typed ahead
// when it is at the head of the buffer: at the program's first calls, and
// (but on MS-DOS) at a beep (a DOS call) while standard output is the console.
Dialogue dialogue_of(const test::Scenario& s, bool kernel = false, bool msdos = false);

// The item of an accepted line, or nothing when the line is refused (the
// program asks again).
std::optional<std::string> item_of(const std::string& line);

// The oracle: the target file is patched if and only if the accepted
// answer is Y or y and its line lost no typed character that could change
// it (a line cut at 255 characters, a refused key), the file holds the
// pattern and it can be written;
// nothing else is made or changed (a missing file is reported, never
// created).
struct Expected {
    bool patch = false;
    std::optional<int> exit_code;  // when the set-up decides it alone
};
Expected expected_of(const test::Scenario& s, const Dialogue& d);

}  // namespace differential
