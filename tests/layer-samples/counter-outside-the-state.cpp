// check: check-run-state
// in place of: console/routing.cpp
// A counter that outlives a run, under a name allowed in another object.
namespace {
int files;
}

void sample_routing_counts() { ++files; }
