#include "engine/log.h"

#include <cstdio>

namespace pf {
namespace {
std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
bool quiet = false;
constexpr size_t kMaxKept = 10000;
}  // namespace

void log_line(const std::string& line) {
  // Quiet (the console, the playtest) still shows warnings and errors on standard error.
  if (!quiet || line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0)
    std::fprintf(stderr, "%s\n", line.c_str());
  auto& l = lines();
  if (l.size() >= kMaxKept) l.erase(l.begin(), l.begin() + kMaxKept / 2);
  l.push_back(line);
}

std::vector<std::string> take_log() {
  std::vector<std::string> out;
  out.swap(lines());
  return out;
}

void set_log_quiet(bool q) { quiet = q; }

}  // namespace pf
