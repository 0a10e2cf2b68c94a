/*
 * Lends a test's std::function objects to the program frame, which takes plain functions, by
 * keeping them in file-level state that fixed hooks read. run_frame sets that state up, runs the
 * frame on the machine and clears it once the run returns, so end steps belong to one run.
 */
#include "tests/support/run.h"

#include <iterator>
#include <stdexcept>
#include <vector>

#include "runtime/program.h"

namespace test {

namespace {

Frame* active;
std::vector<std::function<void()>> end_steps;

// The end routines are plain functions: one for each step.
template <size_t i>
void end_step() {
    end_steps.at(i)();
}
constexpr void (*end_step_routines[])() = {end_step<0>, end_step<1>, end_step<2>};

void start_hook() {
    if (active->start) active->start();
}
void clear_hook() {}
void main_hook() {
    active->main();
    throw std::logic_error("the main procedure returned");
}

}  // namespace

int run_frame(virt::Machine& m, Frame frame) {
    active = &frame;
    end_steps.clear();
    // Being static, program can be named in the lambda below without a capture.
    static const Program program = {start_hook, clear_hook, main_hook};
    int code = m.run([] { program_start(program); });
    active = nullptr;
    end_steps.clear();
    return code;
}

void add_end_step(std::function<void()> f) {
    // Taken before the push, so that step i pairs with end_step<i>, which looks it up by number
    // when it runs. A fourth step has no routine left and throws.
    size_t i = end_steps.size();
    if (i == std::size(end_step_routines)) throw std::logic_error("too many end steps");
    end_steps.push_back(std::move(f));
    add_end_routine(end_step_routines[i]);
}

int run_main(virt::Machine& m, std::function<void()> main) { return run_frame(m, {nullptr, std::move(main)}); }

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
