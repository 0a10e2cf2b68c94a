#include "runtime/program.h"

#include "base/run_error.h"
#include "base/run_state.h"
#include "base/text.h"
#include "console/display.h"
#include "console/run_state.h"
#include "platform/dos_errors.h"
#include "platform/services.h"
#include "runtime/frame.h"
#include "runtime/last_words.h"
#include "runtime/upward.h"

namespace {

constexpr uint8_t saved_vector_numbers[saved_vector_count] = {0x00, 0x04, 0x24};
constexpr pc::Trap installed_traps[saved_vector_count] = {pc::Trap::divide_error, pc::Trap::overflow,
                                                          pc::Trap::critical_error};

void restore_machine_state() {
    dos_set_break(frame.saved_break);
    for (int i = 0; i < saved_vector_count; ++i) dos_set_vector(saved_vector_numbers[i], frame.saved_vectors[i]);
}

}  // namespace

void program_start() {
    // What a fresh load gives: every layer's state as at load.
    frame_reset();
    base_reset();
    console_reset();

    DosVersion version = dos_version();
    if (version.major < 2) dos1_exit();
    frame.dos_major = version.major;

    program_started();

    if (version.major == 2 && version.minor < 10) raise_run_error(message_requires_dos_2_10);

    for (int i = 0; i < saved_vector_count; ++i) {
        frame.saved_vectors[i] = dos_get_vector(saved_vector_numbers[i]);
        dos_set_vector(saved_vector_numbers[i], pc::trap_stub(installed_traps[i]));
    }
    // A break that the kernel sees outside the answer's input must not end
    // the program behind its end sequence. DOS puts INT 23h back from the
    // program segment prefix when the program ends.
    dos_set_vector(0x23, pc::trap_stub(pc::Trap::ctrl_break));
    console_start();
    frame.saved_break = dos_get_break();
    dos_set_break(0);

    program_clear_variables();
    program_main();
}

void end_program(uint8_t exit_code) {
    frame.current_error = 0;
    frame.exit_code = exit_code;
    leave_program();
}

void leave_program() {
    // A close that fails in here raises, reports and comes back to the top
    // of this sequence; the file is released by then, so it ends. After a
    // report, a close has nothing new to tell (a write-protected disk
    // refuses the directory entry of a file whose write already failed): a
    // critical error is answered "ignore", a failure is not reported, and
    // the end goes on with the first report's exit code.
    frame.quiet_closes = frame.current_error != 0;
    program_end_routines();
    frame.quiet_closes = false;

    if (frame.current_error == message_requires_dos_2_10) dos_exit(1);
    if (frame.current_error != 0) key_wait();
    console_end();
    restore_machine_state();
    dos_exit(frame.current_error == 0 ? frame.exit_code : 1);
}

uint16_t current_error() { return frame.current_error; }
void set_current_error(uint16_t number) { frame.current_error = number; }
uint8_t dos_major_version() { return frame.dos_major; }

bool sharing_violation() {
    if (frame.dos_major < 3) return false;
    uint16_t extended = dos_extended_error();
    return extended == extended_sharing_violation || extended == extended_lock_violation;
}
