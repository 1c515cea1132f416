// Figures that compare two benchmarks (a ratio, a count) are printed once, after every benchmark
// has run: Google Benchmark calls a benchmark several times while it finds the iteration count,
// and only the last call's figures are the ones in its table.
//
// A figure with a goal says whether it met it; print_summary() lists the missed ones last, and
// main() exits 1 when there is one, so that `make bench` fails on a figure that misses its goal.
// A goal whose figure could not be measured at all (a peer not installed, no renderer) is missed
// too: a benchmark that did not run holds nothing.
#pragma once
#include <string>

namespace bench {

// Sets (or replaces) the line kept under `key`; lines print in the order their keys first came.
void summary(const std::string& key, const std::string& line);
// The same, for a figure with a goal: `line` states the figure and the goal, `met` whether the
// figure reached it. A later call under the same key replaces the earlier verdict.
void goal(const std::string& key, const std::string& line, bool met);
// Prints every line, then the goals missed; the number of goals missed.
int print_summary();

}  // namespace bench
