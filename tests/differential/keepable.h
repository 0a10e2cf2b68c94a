// A generated scenario written out as one of the suite, with what the
// modelled PC did as its expectations.
#pragma once

#include <string>

#include "tests/differential/machines.h"

namespace differential {

std::string keepable(test::Scenario s, const Outcome& model);

}  // namespace differential
