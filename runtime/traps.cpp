// The handlers behind the machine's trap stubs: the critical-error handler,
// a break that DOS reports, and the divide-error and overflow traps.
#include "base/run_error.h"
#include "console/line_editor.h"
#include "platform/dos_errors.h"
#include "platform/pc.h"
#include "platform/services.h"
#include "runtime/frame.h"
#include "runtime/last_words.h"
#include "runtime/upward.h"

namespace {

struct CriticalVerdict {
    uint8_t code;
    uint8_t disk_error;
    uint8_t device_error;
};

constexpr CriticalVerdict verdicts[] = {
    {critical_write_protect, error_permission_denied, error_permission_denied},
    {critical_unknown_unit, error_device_unavailable, error_device_unavailable},
    {critical_not_ready, error_disk_not_ready, error_device_timeout},
    {critical_unknown_media, error_disk_media, error_device_io},
    {critical_out_of_paper, error_out_of_paper, error_out_of_paper},
    {critical_write_fault, error_device_fault, error_device_fault},
};

uint8_t run_error_for(uint8_t code, bool disk) {
    for (const CriticalVerdict& v : verdicts)
        if (v.code == code) return disk ? v.disk_error : v.device_error;
    return error_device_io;
}

}  // namespace

uint8_t pc::critical_error_answer() {
    if (frame.resetting_disks || frame.quiet_closes) return critical_answer_ignore;
    if (frame.writing_last_words) return dos_major_version() >= 3 ? critical_answer_fail : critical_answer_ignore;
    return pc::no_answer;
}

void pc::critical_error(const CriticalError& error) {
    // AH bit 7 marks an error that is not a disk error; a block device
    // (attribute bit 7 of the low byte) still counts as a disk.
    bool disk = !(error.ah & 0x80) || (error.device_attribute & 0x0080);
    // A kernel keeps bytes that a failed write could not put on the disk in
    // its buffers and may write them later, after the failure is reported:
    // the reset, answered with "ignore", drops them.
    bool writing = (error.ah & 0x01) != 0;
    if (error.code == critical_write_protect || (disk && writing)) {
        frame.resetting_disks = true;
        dos_disk_reset();
        frame.resetting_disks = false;
    }
    bool sharing = sharing_violation();
    program_release();
    raise_run_error(sharing ? uint8_t(error_permission_denied) : run_error_for(error.code, disk));
}

// A break that DOS reports runs the Break stop only while a line is read;
// elsewhere DOS carries on with its call.
bool pc::break_wanted() { return reading_line(); }

void pc::take_break() {
    abandon_line();
    break_stop();
}

void pc::processor_trap(Trap trap) {
    if (trap == Trap::divide_error) raise_run_error(error_division_by_zero);
    // An overflow inside an operation the procedure called is that
    // operation's failure; in the procedure's own code it is an overflow.
    raise_run_error(call_site() != 0 ? error_illegal_function_call : error_overflow);
}
