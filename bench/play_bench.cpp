// The frame of level 1 (everything but drawing) beside a bare Box2D world that holds a copy of the
// same bodies and is stepped the same way, in one run. (Allocations: attempt_alloc_bench.cpp.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/level_fixture.h"
#include "bench/summary.h"

namespace {

using bench::Level;
using bench::RawWorld;

constexpr int kWarmUp = 600;  // launched, pop-ups come and go, the pools are warm

void BM_Level1Frame(benchmark::State& state) {
  Level lv;
  for (int i = 0; i < kWarmUp; ++i) lv.frame();
  for (auto _ : state) lv.frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level1Frame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_RawBox2DStep(benchmark::State& state) {
  Level lv;
  lv.frame();
  RawWorld raw(lv);
  for (int i = 0; i < kWarmUp; ++i) raw.frame();
  for (auto _ : state) raw.frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawBox2DStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

double ns_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
}

// Times both over the same frames, alternating, so that the ratio sees the same machine state.
// Two bare worlds: a copy of ours (static colliders on one body, as we build it) and the level's
// bodies one per object (as Box2D's examples and the LÖVE peer build them).
void BM_Level1VersusRaw(benchmark::State& state) {
  std::unique_ptr<RawWorld> per_object;
  {
    Level naive("level1", nullptr, false);
    naive.frame();
    per_object = std::make_unique<RawWorld>(naive);
  }
  Level lv;
  lv.frame();
  RawWorld raw(lv);
  for (int i = 1; i < kWarmUp; ++i) {
    lv.frame();
    raw.frame();
    per_object->frame();
  }
  double level_ns = 0, raw_ns = 0, naive_ns = 0;
  long long frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < bench::kRelaunch; ++i) lv.frame();
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < bench::kRelaunch; ++i) raw.frame();
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < bench::kRelaunch; ++i) per_object->frame();
    auto t3 = std::chrono::steady_clock::now();
    level_ns += ns_between(t0, t1);
    raw_ns += ns_between(t1, t2);
    naive_ns += ns_between(t2, t3);
    frames += bench::kRelaunch;
  }
  double lv_per = level_ns / double(frames), raw_per = raw_ns / double(frames), naive_per = naive_ns / double(frames);
  state.counters["level_us"] = lv_per / 1000;
  state.counters["raw_us"] = raw_per / 1000;
  state.counters["per_object_us"] = naive_per / 1000;
  state.counters["ratio"] = lv_per / raw_per;
  char line[240];
  double ratio = lv_per / raw_per;
  std::snprintf(line, sizeof line,
                "level1 frame / a bare Box2D copy of its world (the same %d bodies, stepped the same): %.3fx "
                "(%.3f / %.3f us); goal <= 1.3x",
                raw.bodies(), ratio, lv_per / 1000, raw_per / 1000);
  bench::goal("level1 vs bare", line, ratio <= 1.3);
  std::snprintf(line, sizeof line,
                "  for context, a bare world of the level's %d bodies, one per object (as Box2D's examples build "
                "them): level1 frame / it %.3fx (%.3f us)",
                per_object->bodies(), lv_per / naive_per, naive_per / 1000);
  bench::summary("level1 vs bare per object", line);
}
BENCHMARK(BM_Level1VersusRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
