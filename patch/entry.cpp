#include "platform/entry.h"

#include "patch/procedure.h"

void program_entry() { program_start(patch_program); }
