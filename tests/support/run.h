// Runs a main procedure of the test's own through the program frame on a
// modelled PC, as the program's entry would: the program of the unit
// tests' link, which defines the frame's calls up (runtime/upward.h) in
// place of the patch procedure's.
#pragma once

#include <functional>
#include <string>

#include "platform/virtual/machine.h"

namespace test {

struct Frame {
    std::function<void()> start;  // run where the program enters its end routines
    std::function<void()> main;   // must end through end_program or a raise
};

// Gives the exit code.
int run_frame(virt::Machine& m, Frame frame);
// From Frame::start: f runs first in the end sequence, after the steps
// added before it; it holds for this run only.
void add_end_step(std::function<void()> f);
// From Frame::start: f runs when the critical-error handler releases what
// an abandoned call held; for this run only.
void set_release_step(std::function<void()> f);
int run_main(virt::Machine& m, std::function<void()> main);

// A call's registers before it is given any: each one marked as not given
// (pc::register_not_given), as the modelled PC wants what a call does not
// read; AX and the flags 0.
pc::Regs registers_not_given();

// The bytes of the trace's INT 21h functions, in order, for a call sequence.
std::vector<uint8_t> dos_functions(const virt::Machine& m);
// Screen rows 1..n as text, trailing blanks removed.
std::vector<std::string> screen_rows(const virt::Machine& m, int n);

}  // namespace test
