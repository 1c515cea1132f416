// Figures that compare two benchmarks (a ratio, a count) are printed once, after every benchmark
// has run: Google Benchmark calls a benchmark several times while it finds the iteration count,
// and only the last call's figures are the ones in its table.
#pragma once
#include <string>

namespace bench {

// Sets (or replaces) the line kept under `key`; lines print in the order their keys first came.
void summary(const std::string& key, const std::string& line);
void print_summary();

}  // namespace bench
