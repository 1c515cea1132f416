// The frame of level 1 (everything but drawing) beside a bare Box2D world that holds a copy of the
// same bodies and is stepped the same way, in one run; and the heap allocations of the frame path
// once the level has settled into play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/alloc_count.h"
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
  char line[200];
  std::snprintf(line, sizeof line,
                "level1 frame / bare Box2D step of the same %d bodies: %.3fx (%.3f / %.3f us; goal <= 1.05x)",
                raw.bodies(), lv_per / raw_per, lv_per / 1000, raw_per / 1000);
  bench::summary("level1 vs bare", line);
  std::snprintf(line, sizeof line,
                "level1 frame / bare Box2D step of the level's %d bodies, one per object: %.3fx (%.3f / %.3f us)",
                per_object->bodies(), lv_per / naive_per, lv_per / 1000, naive_per / 1000);
  bench::summary("level1 vs bare per object", line);
}
BENCHMARK(BM_Level1VersusRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Allocations over every frame of two rounds of the seven drops, drawing left out (see
// frame_bench.cpp) and the store a SQLite file, after a warm-up that plays rounds until one in
// which no pool grew.
void BM_Level1AllocationsPerFrame(benchmark::State& state) {
  bench::TempDir tmp;
  Level lv("level1", pf::open_store((tmp.dir / "progress.db").string()));
  size_t most_objects = 0;
  auto news = [&] {
    size_t n = lv.e->scene()->objects().size();
    bool fresh = n > most_objects;
    most_objects = std::max(most_objects, n);
    return fresh;
  };
  news();
  bool settled = false;
  long long warm = bench::warm_up([&] { lv.frame(); }, news, kWarmUp, 40, settled);
  long long total = 0, frames = 0;
  for (auto _ : state) {
    long long before = bench::allocations();
    for (int i = 0; i < 2 * bench::kRound; ++i) lv.frame();
    total += bench::allocations() - before;
    frames += 2 * bench::kRound;
  }
  state.counters["allocs_per_frame"] = double(total) / double(frames);
  state.counters["warm_up_frames"] = double(warm);
  char line[200];
  if (bench::counting())
    std::snprintf(line, sizeof line,
                  "level1 without drawing: %lld heap allocations (every malloc) over %lld frames of play, after %lld "
                  "frames of warm-up%s",
                  total, frames, warm, settled ? "" : " (pools still growing)");
  else
    std::snprintf(line, sizeof line, "level1 without drawing: allocations not counted in this build");
  bench::summary("level1 allocations", line);
}
BENCHMARK(BM_Level1AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
