/*
 * Keeps one line of text per key in a process-wide list while benchmarks run, then prints the list
 * and counts missed goals. Both setters share one find-or-append lookup, so a repeated key
 * overwrites its entry and keeps its place.
 */
#include "bench/summary.h"

#include <cstdio>
#include <vector>

namespace bench {

namespace {
struct Line {
  std::string key, text;
  bool has_goal = false, met = true;
};
std::vector<Line>& lines() {
  static std::vector<Line> l;
  return l;
}
// The returned reference holds only until the next new key, whose push_back may move the vector's
// elements.
Line& line_for(const std::string& key) {
  for (Line& l : lines())
    if (l.key == key) return l;
  lines().push_back({key, "", false, true});
  return lines().back();
}
}  // namespace

void summary(const std::string& key, const std::string& line) {
  Line& l = line_for(key);
  l.text = line;
  // Drops a goal set earlier under this key, so it no longer counts.
  l.has_goal = false;
  l.met = true;
}

void goal(const std::string& key, const std::string& line, bool met) {
  Line& l = line_for(key);
  l.text = line;
  l.has_goal = true;
  l.met = met;
}

int print_summary() {
  if (lines().empty()) return 0;
  int goals = 0, missed = 0;
  std::printf("\n");
  for (const Line& l : lines()) {
    std::printf("%s%s\n", l.has_goal ? (l.met ? "[met]    " : "[MISSED] ") : "         ", l.text.c_str());
    goals += l.has_goal;
    missed += l.has_goal && !l.met;
  }
  if (missed) {
    std::printf("\n%d of %d goals missed:\n", missed, goals);
    for (const Line& l : lines())
      if (l.has_goal && !l.met) std::printf("  %s\n", l.text.c_str());
  } else if (goals) {
    std::printf("\nall %d goals met\n", goals);
  }
  std::fflush(stdout);
  return missed;
}

}  // namespace bench
