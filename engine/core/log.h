// The diagnostic log: one line per event. Lines go to standard error (unless quiet) and are kept
// until someone takes them, which is how the console's `log` command and tests see them.
#pragma once
#include <string>
#include <vector>

namespace pf {

void log_line(const std::string& line);
// Lines logged since the last call, oldest first.
std::vector<std::string> take_log();
// When quiet, lines are only kept, not printed (the console prints them through `log`).
void set_log_quiet(bool quiet);

}  // namespace pf
