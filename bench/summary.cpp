/*
 * Keeps one text line per key in a list shared by the whole process and prints the lines together
 * on request.
 */
#include "bench/summary.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace bench {

namespace {
std::vector<std::pair<std::string, std::string>>& lines() {
  // Built on first use, whichever caller comes first.
  static std::vector<std::pair<std::string, std::string>> l;
  return l;
}
}  // namespace

void summary(const std::string& key, const std::string& line) {
  for (auto& [k, l] : lines())
    if (k == key) {
      l = line;
      return;
    }
  lines().emplace_back(key, line);
}

void print_summary() {
  if (lines().empty()) return;
  std::printf("\n");
  for (auto& [k, l] : lines()) std::printf("%s\n", l.c_str());
  std::fflush(stdout);
}

}  // namespace bench
