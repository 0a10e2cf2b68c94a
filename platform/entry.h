// Where a machine hands control to the program once it is loaded.
#pragma once

// Implemented by the program (patch/entry.cpp); never returns: the program
// always ends through DOS function 4Ch or interrupt 20h.
// A C name, which the DOS machine's start-up calls.
extern "C" [[noreturn]] void program_entry();
