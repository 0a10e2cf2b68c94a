#include "tests/support/run.h"

#include <stdexcept>

#include "runtime/program.h"

namespace test {

namespace {

Frame* active;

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
    static const Program program = {start_hook, clear_hook, main_hook};
    int code = m.run([] { program_start(program); });
    active = nullptr;
    return code;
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
