// The program that the frame runs: the patch procedure on its record files.
#include "runtime/upward.h"

#include "patch/procedure.h"
#include "patch/record_file.h"

void program_started() { record_files_start(); }
void program_clear_variables() { patch_clear_variables(); }
void program_main() { patch_procedure(); }
void program_end_routines() { close_all_files(); }
void program_release() { release_interrupted(); }
