/*
 * One critical section for the whole process; the thread holding it may enter again, but must
 * leave once per entry.
 */
#include "platform/windows/run_guard.h"

#include <windows.h>

namespace windows {

namespace {

struct Guard {
    Guard() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
};

CRITICAL_SECTION& guard() {
    // Built on the first call, so it is initialized before any thread enters.
    static Guard g;
    return g.section;
}

}  // namespace

void enter_run_guard() { EnterCriticalSection(&guard()); }
void leave_run_guard() { LeaveCriticalSection(&guard()); }

}  // namespace windows
