// The keyboard's and the gamepad's share of a frame: a paddle level steered by the arrow keys
// (the finger sliding back and forth), and the hub with the focus ring shown (checked every
// frame), each beside the same scene left alone; and the heap allocations of the steered frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/alloc_count.h"
#include "bench/summary.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "engine/store/store.h"

namespace {

struct Played {
  pf::Store store;
  std::unique_ptr<pf::Engine> e;
  long long n = 0;
  bool steer = false;
  explicit Played(const char* scene, bool steered) : steer(steered) {
    pf::Registry::get().reset_statics();
    pf::set_log_quiet(true);
    e = std::make_unique<pf::Engine>(store);
    e->set_real_dt(1.0f / 60.0f);
    e->load(scene);
    for (int i = 0; i < 3; ++i) e->frame();
  }
  // Steered: right for a second, then left for a second, and so on.
  void frame() {
    if (steer && n % 60 == 0) {
      bool right = (n / 60) % 2 == 0;
      e->router().key_up(*e, right ? "Left" : "Right");
      e->router().key(*e, right ? "Right" : "Left");
    }
    ++n;
    e->frame();
  }
};

// The paddle level after the drop, its ball kept in play (it falls through the pins; the frames
// after it is lost are paused ones, so the level is reloaded every 400 frames).
void paddle(benchmark::State& state, bool steered) {
  auto p = std::make_unique<Played>("level3", steered);
  auto drop = [&] {
    p->e->router().key(*p->e, "Space");
    p->e->frame();
    p->e->router().key_up(*p->e, "Space");
  };
  drop();
  for (int i = 0; i < 120; ++i) p->frame();
  long long frames = 0;
  for (auto _ : state) {
    p->frame();
    if (++frames % 400 == 0) {
      state.PauseTiming();
      p = std::make_unique<Played>("level3", steered);
      drop();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_PaddleFrameLeftAlone(benchmark::State& state) { paddle(state, false); }
void BM_PaddleFrameSteeredByKeys(benchmark::State& state) { paddle(state, true); }
BENCHMARK(BM_PaddleFrameLeftAlone)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PaddleFrameSteeredByKeys)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void hub(benchmark::State& state, bool ring) {
  Played p("main_level", false);
  if (ring) p.e->router().key(*p.e, "Down");  // the ring shows on Chapter 1
  for (int i = 0; i < 60; ++i) p.frame();
  for (auto _ : state) p.frame();
  state.SetItemsProcessed(state.iterations());
}
void BM_HubFrame(benchmark::State& state) { hub(state, false); }
void BM_HubFrameWithTheRing(benchmark::State& state) { hub(state, true); }
BENCHMARK(BM_HubFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HubFrameWithTheRing)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Allocations of 300 frames once the buffers are warm (drawing left out), steered and left
// alone: what steering adds is the difference (the level itself makes pin cues as the ball hits).
void allocations(benchmark::State& state, bool steered) {
  Played p("level3", steered);
  p.e->router().key(*p.e, "Space");
  p.e->frame();
  p.e->router().key_up(*p.e, "Space");
  for (int i = 0; i < 120; ++i) p.frame();
  long long total = 0, frames = 0;
  for (auto _ : state) {
    long long before = bench::allocations();
    for (int i = 0; i < 300; ++i) p.frame();
    total += bench::allocations() - before;
    frames += 300;
  }
  state.counters["allocs_per_frame"] = double(total) / double(frames);
  char line[160];
  const char* how = steered ? "steered by the arrow keys" : "left alone";
  if (bench::counting())
    std::snprintf(line, sizeof line, "level3 %s: %lld heap allocations over %lld frames", how, total, frames);
  else
    std::snprintf(line, sizeof line, "level3 %s: allocations not counted in this build", how);
  bench::summary(steered ? "steered allocations" : "unsteered allocations", line);
}
void BM_PaddleAllocationsLeftAlone(benchmark::State& state) { allocations(state, false); }
void BM_PaddleAllocationsSteered(benchmark::State& state) { allocations(state, true); }
BENCHMARK(BM_PaddleAllocationsLeftAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaddleAllocationsSteered)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
