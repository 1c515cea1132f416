// Signals that ask the program to stop (SIGTERM, SIGINT, SIGHUP, SIGPIPE). Once caught they are
// only remembered: the program's own loop sees them between frames or commands, saves the
// progress, and then stops. Nothing but that note happens inside the handler.
#pragma once
#include <initializer_list>

namespace pf {

// Catches `signals` from now on (system calls they interrupt are restarted), all but those the
// program was started with ignored.
void catch_stop_signals(std::initializer_list<int> signals);
// The first stop signal caught, or 0.
int stop_signal();
// A descriptor that turns readable once a stop signal has been caught, for poll(); -1 before
// catch_stop_signals().
int stop_signal_fd();
// Ends the process as `sig` would have ended it: its default action back, the signal raised.
[[noreturn]] void die_of(int sig);

}  // namespace pf
