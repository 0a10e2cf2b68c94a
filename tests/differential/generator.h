// Random runs in the scenario format, from a seed: the same seed gives the
// same scenario text on every machine and every build.
#pragma once

#include <cstdint>
#include <string>

namespace differential {

// The set-up of one run: title, runners, display, files, keys, standard
// input and output. No expectations: the machines and the oracle judge.
std::string generate_scenario(uint64_t seed);

}  // namespace differential
