// The modelled disk behind the DOS file services: drive C with its folders
// and files, free space and injected faults.
#pragma once

namespace virt {

struct Drive {};

}  // namespace virt
