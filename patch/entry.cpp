#include "platform/entry.h"

#include "patch/usage.h"
#include "runtime/program.h"

void program_entry() {
    usage_if_asked();
    program_start();
}
