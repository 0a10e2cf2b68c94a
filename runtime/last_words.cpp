// The fatal end, its report, the key wait and the Break stop. All
// of their output goes through DOS direct console output, one character a
// call, so it reaches standard output whether or not that is redirected.
#include "base/run_error.h"
#include "console/routing.h"
#include "console/screen.h"
#include "platform/services.h"
#include "runtime/frame.h"
#include "runtime/last_words.h"

namespace {

constexpr char module_name[] = "FILTMEND";

// The frame's last words, one character a call: a critical error on the
// way (standard output on a device that fails) is answered at once and the
// character dropped.
void say(uint8_t ch) {
    frame.writing_last_words = true;
    dos_direct_output(ch);
    frame.writing_last_words = false;
}

void dos_write_text(TextView t) {
    for (uint16_t i = 0; i < t.length; ++i) say(t.data[i]);
}

void dos_write_message(uint16_t number) {
    TextView t;
    if (message_text(number, t)) dos_write_text(t);
}

void dos_new_line() {
    say(0x0D);
    say(0x0A);
    note_dos_new_line();
}

void dos_write_hex4(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        uint8_t digit = uint8_t((value >> shift) & 0xF);
        say(uint8_t(digit < 10 ? '0' + digit : 'A' + digit - 10));
    }
}

// The busy pause before the key is read: rounds of a count down.
constexpr uint16_t pause_rounds = 200;
constexpr uint16_t pause_count = 1000;

}  // namespace

void fatal_end(uint16_t number) {
    // A close in the end routines after a report: whatever DOS refused
    // there, the report has told (an MS-DOS kernel fails the close whose
    // critical error was answered). The file is released; the end goes on.
    if (frame.quiet_closes) leave_program();
    set_current_error(number);
    report_fatal(number);
    leave_program();
}

void report_fatal(uint16_t number) {
    dos_new_line();
    TextView text;
    if (!message_text(number, text)) message_text(error_unprintable, text);
    dos_write_text(text);
    if (number < message_requires_dos_2_10) {
        dos_write_message(message_in);
        dos_write_message(message_module);
        dos_write_text(literal(module_name));
        dos_write_message(message_at_address);
        dos_write_hex4(pc::load_segment());
        say(':');
        dos_write_hex4(call_site());
    }
    dos_new_line();
}

void key_wait() {
    if (stdin_redirected() || stdout_redirected()) return;
    dos_new_line();
    dos_write_message(message_hit_any_key);
    pc::busy_wait(pause_rounds, pause_count);
    // An extended key comes as 00h and then its scan code, which DOS would
    // otherwise hand to the shell. A Ctrl-Break read as 00h has no second
    // byte, so the second is taken only when it waits.
    uint8_t second;
    if (dos_flush_and_read_key() == 0) dos_direct_input(second);
    // A Ctrl-Break as that key leaves the BIOS's flag set, which a kernel
    // would act on in the next output.
    bios_clear_break_flag();
    dos_new_line();
}

void break_stop() {
    // DOSBox's 0Ch never returns while standard input is redirected; the
    // BIOS buffer is what a Break leaves keys in anyway.
    if (stdin_redirected()) bios_flush_keys();
    else dos_flush_keyboard();
    set_current_error(message_break);
    dos_write_message(message_break);
    // With no key wait after it, the end must leave the cursor after the
    // message, or what DOS writes next would cover it.
    note_dos_output();
    leave_program();
}
