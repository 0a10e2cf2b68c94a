/*
 * Lets a test's own procedures stand in as the program that the runtime frame calls. run_frame
 * puts the frame in file-wide state and starts the program on the machine; the program_ functions
 * at the end are called back from there and read that state. One run at a time can use it.
 */
#include "tests/support/run.h"

#include <stdexcept>
#include <vector>

#include "runtime/program.h"
#include "runtime/upward.h"

namespace test {

namespace {

Frame* active;
std::vector<std::function<void()>> end_steps;
std::function<void()> release_step;

void forget_run() {
    active = nullptr;
    end_steps.clear();
    release_step = nullptr;
}

}  // namespace

int run_frame(virt::Machine& m, Frame frame) {
    // Cleared before as well as after, since an exception out of m.run skips the second clearing
    // and would leave its steps to the next run.
    forget_run();
    active = &frame;
    int code = m.run([] { program_start(); });
    forget_run();
    return code;
}

void add_end_step(std::function<void()> f) { end_steps.push_back(std::move(f)); }
void set_release_step(std::function<void()> f) { release_step = std::move(f); }

int run_main(virt::Machine& m, std::function<void()> main) { return run_frame(m, {nullptr, std::move(main)}); }

pc::Regs registers_not_given() {
    // Multiplying by 0101h repeats the marker in both bytes, so halves such as BH and BL carry it
    // too.
    uint16_t none = uint16_t(pc::register_not_given * 0x0101);
    pc::Regs r{};
    r.bx = r.cx = r.dx = r.si = r.di = r.bp = r.ds = r.es = none;
    return r;
}

std::vector<uint8_t> dos_functions(const virt::Machine& m) {
    std::vector<uint8_t> out;
    for (const virt::Call& c : m.calls)
        if (c.vector == 0x21) out.push_back(c.ah);
    return out;
}

std::vector<std::string> screen_rows(const virt::Machine& m, int n) {
    std::vector<std::string> rows;
    for (int r = 1; r <= n; ++r) rows.push_back(m.row_text(r));
    return rows;
}

}  // namespace test

// The frame's calls up, to the test's frame.
void program_started() {
    // run_main gives no start procedure, so it may be empty here.
    if (test::active->start) test::active->start();
}
void program_clear_variables() {}
void program_main() {
    test::active->main();
    // Reached only when the test's main came back instead of ending the program.
    throw std::logic_error("the main procedure returned");
}
void program_end_routines() {
    // In the order in which they were added.
    for (size_t i = 0; i < test::end_steps.size(); ++i) test::end_steps[i]();
}
void program_release() {
    if (test::release_step) test::release_step();
}
