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

int run_program(virt::Machine& m, const std::function<RunEnd()>& give_back,
                const std::function<void(const std::string& failure)>& report) {
    auto finish = [&](int exit_code, const std::string& failure) {
        RunEnd end = give_back();
        Verdict v = verdict(exit_code, failure, end.output_error, end.changed);
        if (!v.failure.empty()) report(v.failure);
        return v.exit_code;
    };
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
