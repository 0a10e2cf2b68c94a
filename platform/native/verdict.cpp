#include "platform/native/verdict.h"

#include <cstdlib>
#include <exception>

#include "platform/entry.h"
#include "platform/native/printable.h"

namespace native {

Verdict verdict(int exit_code, std::string failure, const std::string& output_error, const std::string& changed) {
    if (!output_error.empty()) {
        failure = "standard output: " + output_error + "; the run was stopped";
        if (!changed.empty()) failure += " after " + printable(changed) + " was changed";
        return {1, failure};
    }
    if (exit_code != 0 && !changed.empty() && failure.empty())
        failure = "the run failed after " + printable(changed) + " was changed";
    return {exit_code, failure};
}

int run_program(virt::Machine& m, const std::function<int(int exit_code, const std::string& failure)>& finish) {
    m.on_terminate = [&](uint8_t code) { std::_Exit(finish(code, "")); };
    int code = 1;
    std::string failure;
    try {
        code = m.run([] { program_entry(); });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return finish(code, failure);
}

}  // namespace native
