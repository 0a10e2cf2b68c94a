// check: check-layers
// in place of: base/text.cpp
// base/ reaching up into the console, in brackets.
#include <console/screen.h>
