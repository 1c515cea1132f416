#include "engine/core/log.h"

#include <cstdio>
#include <iterator>

namespace pf {
namespace {
constexpr size_t kMaxKept = 10000;
std::vector<std::string>& lines() {
  // Room for all it keeps from the start: a line in play (short ones fit in the string itself)
  // then costs no allocation.
  static std::vector<std::string> l = [] {
    std::vector<std::string> v;
    v.reserve(kMaxKept);
    return v;
  }();
  return l;
}
bool quiet = false;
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
  auto& l = lines();
  std::vector<std::string> out(std::make_move_iterator(l.begin()), std::make_move_iterator(l.end()));
  l.clear();  // its room stays
  return out;
}

void set_log_quiet(bool q) { quiet = q; }

}  // namespace pf
