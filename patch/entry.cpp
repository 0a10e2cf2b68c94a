/*
 * Runs the usage check before handing the patch program to program_start.
 */
#include "platform/entry.h"

#include "patch/procedure.h"
#include "patch/usage.h"

void program_entry() {
    usage_if_asked();
    program_start(patch_program);
}
