// The prompted input: prompt, line, items, and the redo until a line fits.
#include "console/input.h"

#include "base/run_error.h"
#include "base/string_space.h"
#include "console/routing.h"
#include "console/line_editor.h"
#include "console/parse_item.h"
#include "console/screen.h"

namespace {

constexpr uint8_t max_items = 4;
constexpr uint16_t line_refused = 0xFFFF;  // not a run-time error number

// Ends the output line; on redirected output the echo's row on the screen
// ends too, unless standard input is redirected and nothing was echoed.
void end_line() {
    write_char(0x0D);
    if (stdout_redirected() && !stdin_redirected()) new_line();
}

void write_message(uint16_t number) {
    TextView text;
    if (message_text(number, text)) write_text(text);
}

// Takes every item out of the line into items[]: each needs a block of
// string space of its own, which is what can fail. Gives false when the
// line holds anything but the items, separated by commas.
bool take_items(TextView line, uint8_t count, Text items[]) {
    uint16_t at = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TextItem item = parse_text_item(line, at);
        if (item.length && !space_allocate(items[i], item.length)) raise_run_error(error_out_of_string_space);
        if (item.length) __builtin_memcpy(items[i].data, line.data + item.start, item.length);
        bool last = i + 1 == count;
        if (last) return item.next == line.length;
        if (item.next == line.length || line.data[item.next] != ',') return false;
        at = uint16_t(item.next + 1);
    }
    return true;
}

struct ItemsTaken {
    TextView line;
    uint8_t count;
    Text* items;
    bool fits;
};

void take_items_into(void* taken) {
    ItemsTaken& t = *static_cast<ItemsTaken*>(taken);
    t.fits = take_items(t.line, t.count, t.items);
}

// take_items under the error trap: 0, line_refused, or the error raised.
uint16_t take_items_trapped(TextView line, uint8_t count, Text items[]) {
    ItemsTaken taken = {line, count, items, false};
    if (uint16_t error = call_trapped(take_items_into, &taken)) return error;
    return taken.fits ? 0 : line_refused;
}

void release_items(uint8_t count, Text items[]) {
    for (uint8_t i = 0; i < count; ++i) space_release(items[i]);
}

}  // namespace

bool input_answer(TextView prompt, const PromptFormat& format, Text* const variables[]) {
    uint8_t count = format.items ? format.items : 1;
    if (count > max_items) count = max_items;
    for (;;) {
        write_text(prompt);
        if (!(format.flags & prompt_no_question_mark)) {
            write_char('?');
            write_char(' ');
        }
        static LineEditor editor;  // kept off the small DOS stack; set up afresh per line
        read_line(editor);
        if (!(format.flags & prompt_keep_line)) end_line();

        Text items[max_items];
        uint16_t outcome = take_items_trapped(editor.text(), count, items);
        if (outcome == 0) {
            for (uint8_t i = 0; i < count; ++i) text_assign(*variables[i], view(items[i]));
            release_items(count, items);
            return !editor.lost_typed;
        }
        release_items(count, items);
        if (outcome != line_refused) {
            end_line();
            write_message(outcome);
        }
        end_line();
        write_message(message_redo_from_start);
        end_line();
    }
}
