// Plays generated scenarios on the modelled PC and on every emulated
// machine that can stage them, and fails on every disagreement that the
// table of known differences does not explain, and on every run that
// breaks the oracle. Each failure prints its scenario, with the model's
// outcome as expectations, ready to be kept in tests/scenarios.
//
//     differential [--from SEED] [--count N] [--jobs J] [--only dos,freedos,msdos4] [--show SEED] [--file SCN]... [--print]
//
// --show prints the scenario of a seed; --file plays scenario files instead
// of seeds (their expectations are not read: the machines must agree);
// --print prints every scenario played with the model's outcome.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/differential/compare.h"
#include "tests/differential/generator.h"
#include "tests/differential/keepable.h"

using namespace differential;

namespace {

struct Options {
    uint64_t from = 1, count = 100;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Machine> machines = {Machine::dosbox, Machine::freedos, Machine::msdos4};
    bool show = false, print = false;
    std::vector<std::string> files;
};

struct Tally {
    std::mutex lock;
    std::map<std::string, uint64_t> played;  // by machine
    std::map<std::string, uint64_t> ends;    // how the dialogue ended, what became of the file
    uint64_t scenarios = 0, failed = 0;
};

// Plays one seed; gives the report of what failed, empty when all agree.
std::string play(const std::string& name, const std::string& text, const Options& opt, Tally& tally) {
    const test::Scenario s = test::parse_scenario(name, text);
    // A kept scenario may ask the model for a kernel's ways itself.
    const bool kept_msdos = std::count(s.kernel.begin(), s.kernel.end(), "msdos") > 0;
    const Dialogue dialogue = dialogue_of(s, !s.kernel.empty(), kept_msdos);
    const Expected expected = expected_of(s, dialogue);
    const Expected kernel_expected = expected_of(s, dialogue_of(s, true));
    const Expected msdos_expected = expected_of(s, dialogue_of(s, true, true));
    std::ostringstream report;
    auto note = [&](const char* machine, const std::vector<Difference>& ds) {
        for (const Difference& d : ds) report << "  " << machine << ": " << d.field << d.detail << "\n";
    };

    const Outcome model = play_model(s, ModelWays::dosbox);
    // The model with a kernel's ways, for a kernel that disagrees.
    std::vector<std::pair<Machine, Outcome>> kernel_models;
    std::vector<std::string> played = {"model"};
    if (!model.finished) report << "  model: " << model.failure << "\n";
    note("model", oracle_breaches(s, expected, model));
    for (Machine m : opt.machines) {
        const bool kernel = model_ways(m) != ModelWays::dosbox;
        // The bench of the kernels also plays what DOSBox plays.
        bool named = s.runs_on(machine_name(m)) || (kernel && (s.runs_on("dos") || s.runs_on("freedos")));
        if (!named || !can_stage(m, s)) continue;
        const Outcome reference = kernel ? play_model(s, model_ways(m)) : model;
        const Outcome seen = kernel ? play_kernel(s, m) : play_dosbox(s);
        played.push_back(machine_name(m));
        const Expected& oracle = m == Machine::msdos4 ? msdos_expected : kernel ? kernel_expected : expected;
        if (kernel) note("model with a kernel's ways", oracle_breaches(s, oracle, reference));
        const size_t before = report.str().size();
        note(machine_name(m), oracle_breaches(s, oracle, seen));
        note(machine_name(m), disagreements(s, m, reference, seen));
        if (kernel && (opt.print || report.str().size() != before)) kernel_models.push_back({m, reference});
    }
    {
        std::lock_guard<std::mutex> hold(tally.lock);
        ++tally.scenarios;
        for (const std::string& p : played) ++tally.played[p];
        static const char* const ends[] = {"answered", "broke", "input ended", "keys ran out"};
        ++tally.ends[ends[dialogue.end]];
        if (expected.patch) ++tally.ends["patched"];
    }
    if (report.str().empty() && !opt.print) return "";
    std::string out = name + (report.str().empty() ? " agrees" : " disagrees") + ":\n" + report.str() + "--- as a scenario:\n" + keepable(s, model) + "---\n";
    for (const auto& [m, kernel_model] : kernel_models) {
        // For the bench of that kernel and the model with its ways.
        test::Scenario kernel_s = s;
        kernel_s.runners = {"model", machine_name(m)};
        kernel_s.kernel = {"buffers", "breaks"};
        if (m == Machine::msdos4) kernel_s.kernel.push_back("msdos");
        out += std::string("--- as a scenario of ") + machine_name(m) + ":\n" + keepable(kernel_s, kernel_model) + "---\n";
    }
    return out;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--from") o.from = std::stoull(value());
        else if (a == "--count") o.count = std::stoull(value());
        else if (a == "--jobs") o.jobs = unsigned(std::stoul(value()));
        else if (a == "--show") {
            o.from = std::stoull(value());
            o.show = true;
        } else if (a == "--only") {
            o.machines.clear();
            std::string list = "," + value() + ",";
            for (Machine m : all_machines)
                if (m != Machine::model && list.find("," + std::string(machine_name(m)) + ",") != std::string::npos)
                    o.machines.push_back(m);
        } else if (a == "--print") {
            o.print = true;
        } else if (a == "--file") {
            o.files.push_back(value());
        } else throw std::runtime_error("unknown option " + a);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    try {
        opt = parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "differential: " << e.what() << "\n";
        return 2;
    }
    if (opt.show) {
        std::cout << generate_scenario(opt.from);
        return 0;
    }
    Tally tally;
    if (!opt.files.empty()) opt.count = opt.files.size();
    std::atomic<uint64_t> next{0};
    std::mutex print;
    auto worker = [&] {
        for (uint64_t i; (i = next++) < opt.count;) {
            std::string failure, name = "seed " + std::to_string(opt.from + i);
            try {
                if (opt.files.empty()) {
                    failure = play(name, generate_scenario(opt.from + i), opt, tally);
                } else {
                    name = opt.files[i];
                    std::ifstream in(name, std::ios::binary);
                    if (!in) throw std::runtime_error("cannot read " + name);
                    std::ostringstream text;
                    text << in.rdbuf();
                    failure = play(name, text.str(), opt, tally);
                }
            } catch (const std::exception& e) {
                failure = name + ": " + e.what() + "\n";
            }
            if (failure.empty()) continue;
            std::lock_guard<std::mutex> hold(print);
            if (failure.find(" agrees:\n") == std::string::npos) ++tally.failed;
            std::cout << failure << std::flush;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < opt.jobs; ++j) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();

    if (opt.files.empty()) std::cout << "differential: seeds " << opt.from << " to " << opt.from + opt.count - 1 << ": ";
    else std::cout << "differential: " << opt.files.size() << " files: ";
    std::cout << tally.scenarios
              << " scenarios played";
    for (const auto& [machine, n] : tally.played) std::cout << ", " << n << " on " << machine;
    std::cout << "; " << tally.failed << " disagree\n  dialogues:";
    for (const auto& [end, n] : tally.ends) std::cout << " " << end << " " << n << ";";
    std::cout << "\n";
    return tally.failed ? 1 : 0;
}
