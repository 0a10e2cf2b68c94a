// The one function above the console that it calls: the Break stop, where
// Ctrl-C or Ctrl-Break at the prompt goes. The program frame defines it
// (runtime/last_words.cpp); it never returns.
#pragma once

[[noreturn]] void break_stop();
