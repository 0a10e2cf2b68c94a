// What DOS would have said for a failed POSIX call: the one place where
// host errors become DOS answers.
#pragma once

#include <cstdint>

#include "platform/dos_errors.h"
#include "platform/native/dos_failure.h"

namespace posix {

using namespace native;  // the parts every native program shares

DosFailure dos_failure(int posix_error, Transfer transfer);

}  // namespace posix
