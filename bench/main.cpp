/*
 * Runs the benchmarks the command line selects, then turns the count of missed goals into the exit
 * status.
 */
#include <benchmark/benchmark.h>

#include "bench/summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  int missed = bench::print_summary();
  benchmark::Shutdown();
  return missed ? 1 : 0;
}
