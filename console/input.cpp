// The prompted input: prompt, line, items, and the redo until a line fits.
#include "console/input.h"

#include "base/run_error.h"
#include "base/string_space.h"
#include "console/routing.h"
#include "console/line_editor.h"
#include "console/parse_item.h"
#include "console/screen.h"

namespace {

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

// Takes the item out of the line into item, a block of string space of
// its own, which is what can fail. Gives false when the line holds more
// than the item: a comma, or anything after a closing quote.
bool take_item(TextView line, Text& item) {
    TextItem found = parse_text_item(line, 0);
    text_assign(item, {line.data + found.start, found.length});
    return found.next == line.length;
}

struct ItemTaken {
    TextView line;
    Text* item;
    bool fits;
};

void take_item_into(void* taken) {
    ItemTaken& t = *static_cast<ItemTaken*>(taken);
    t.fits = take_item(t.line, *t.item);
}

// take_item under the error trap: 0, line_refused, or the error raised.
uint16_t take_item_trapped(TextView line, Text& item) {
    ItemTaken taken = {line, &item, false};
    if (uint16_t error = call_trapped(take_item_into, &taken)) return error;
    return taken.fits ? 0 : line_refused;
}

}  // namespace

bool input_answer(TextView prompt, const PromptFormat& format, Text& variable) {
    for (;;) {
        write_text(prompt);
        if (!(format.flags & prompt_no_question_mark)) {
            write_char('?');
            write_char(' ');
        }
        static LineEditor editor;  // kept off the small DOS stack; set up afresh per line
        read_line(editor);
        if (!(format.flags & prompt_keep_line)) end_line();

        Text item;
        uint16_t outcome = take_item_trapped(editor.text(), item);
        if (outcome == 0) text_assign(variable, view(item));
        space_release(item);
        if (outcome == 0) return !editor.lost_typed;
        if (outcome != line_refused) {
            end_line();
            write_message(outcome);
        }
        end_line();
        write_message(message_redo_from_start);
        end_line();
    }
}
