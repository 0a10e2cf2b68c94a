#include "platform/virtual/machine.h"

namespace virt {

// The file services are not modelled yet: every call is unknown to DOS.
bool dos_file_service(Machine&, pc::Regs&) { return false; }

}  // namespace virt
