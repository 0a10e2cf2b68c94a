// The patch itself: warn, ask, check record 11720 of qbasic.exe for "*.TXT"
// and only then write "*.*" and two zero bytes over it.
#include "patch/procedure.h"

#include "base/run_error.h"
#include "console/input.h"
#include "console/screen.h"
#include "patch/record_file.h"
#include "runtime/program.h"

namespace {

constexpr int16_t target_file = 1;
constexpr int16_t record_length = 16;
constexpr int32_t target_record = 11720;  // bytes 187,504 to 187,519

// Offsets that the fatal report names for each call that can fail. The
// others cannot: the fields fit the record of the file just opened, and
// the five-byte texts and their two temporaries fit the string space.
enum CallSite : uint16_t {
    site_input = 0x0042,
    site_open = 0x0061,
    site_get = 0x008B,
    site_put = 0x00CE,
};

constexpr PromptFormat answer_format = {0x00};

// The main procedure's variables, in one value: at start every text is
// empty and no field is bound.
struct Variables {
    Text answer;
    bool answer_as_typed;  // false when the line lost a typed character
    Text work;
    RecordField filter_field;
    RecordField rest_field;
};
Variables vars;

void ask() {
    vars.answer_as_typed = input_answer(literal("Do you wish to continue"), answer_format, vars.answer);
}

void open_target() { open_record_file(literal("qbasic.exe"), target_file, record_length); }

void bind_target() {
    const FieldBinding bindings[] = {{5, &vars.filter_field}, {11, &vars.rest_field}};
    bind_fields(target_file, bindings, 2);
}

void read_target() { get_record(target_file, target_record); }
void write_target() { put_record(target_file, target_record); }
void copy_filter() { text_assign(vars.work, field_text(vars.filter_field)); }

void build_replacement() {
    TextView zero = text_chr(0);
    TextView pattern = text_concat(text_concat(literal("*.*"), zero), zero);
    text_assign(vars.work, pattern);
}

void store_replacement() { field_store(vars.filter_field, view(vars.work)); }

void print(const char* line) { print_line(literal(line)); }

}  // namespace

void patch_clear_variables() { vars = Variables{}; }

void patch_procedure() {
    clear_screen();
    print("You should have saved QBASIC.EXE, possibly as QBASIC.SAV.");
    print("If you have, press Y and enter to continue, any other key to abort.");
    call_at(site_input, ask);

    // A line that lost what was typed into it is no Y, whatever it kept.
    bool yes = text_equal(view(vars.answer), literal("Y")) || text_equal(view(vars.answer), literal("y"));
    if (!yes || !vars.answer_as_typed) end_program(0);

    call_at(site_open, open_target);
    bind_target();
    call_at(site_get, read_target);
    copy_filter();

    if (text_equal(view(vars.work), literal("*.TXT"))) {
        build_replacement();
        store_replacement();
        call_at(site_put, write_target);
        clear_screen();
        print("The patch was successful, QBASIC.EXE was changed.");
        end_program(0);
    }

    clear_screen();
    // "*. TXT" with its blank is the line as it has always been shown: kept so on purpose.
    print("QBASIC.EXE did not contain the expected *. TXT in the right place.");
    print("QBASIC.EXE must be from DOS 6.0 and should be 194,309 bytes long.");
    print("The effort was aborted, no change was made.");
    end_program(1);
}
