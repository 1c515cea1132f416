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
// From now on every line also goes to the file `path` (made anew; an earlier run's file is kept
// as PATH.1). A file that reaches `max_bytes` is rotated the same way, so that the two together
// never hold more than twice that. False with `error` when the file cannot be made.
bool set_log_file(const std::string& path, long max_bytes, std::string* error);

}  // namespace pf
