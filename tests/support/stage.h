// Puts a scenario's set-up onto a modelled PC and reads its files back.
#pragma once

#include <optional>
#include <vector>

#include "platform/virtual/machine.h"
#include "tests/support/scenario.h"

namespace test {

void stage(virt::Machine& m, const Scenario& s);
std::optional<std::vector<uint8_t>> file_bytes(virt::Machine& m, const std::string& name);
bool exists(virt::Machine& m, const std::string& name);

}  // namespace test
