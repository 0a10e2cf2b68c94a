// FILTMEND /?: the usage text, asked for on the command line.
#pragma once

// When the command tail is exactly /? (blanks around it allowed), writes
// the usage text to standard output and ends with exit code 0, having
// touched nothing else; otherwise returns at once, having called nothing.
void usage_if_asked();
