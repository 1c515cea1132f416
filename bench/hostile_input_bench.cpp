// What the limits on hostile input cost: the console's line reader on a line of a given length
// (linear: twice the bytes, twice the time), and a frame of a scene at the physics' limits with
// every collider in one place.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/console/lines.h"
#include "tests/scene_piles.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace {

// A line of state.range(0) bytes fed in reads of 64 KiB, then the next line.
void BM_ConsoleLineOfLength(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const std::string chunk(1 << 16, 'x');
  std::string line;
  for (auto _ : state) {
    pf::LineBuffer b;
    for (size_t fed = 0; fed < n; fed += chunk.size()) {
      b.add(chunk.data(), chunk.size());
      benchmark::DoNotOptimize(b.next(line));
    }
    b.add("\nscene\n", 7);
    while (b.next(line) != pf::LineBuffer::Got::More) {
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_ConsoleLineOfLength)->Arg(1 << 20)->Arg(8 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

using pf::test::pile;

// One dynamic body of 64 colliders in a heap of 960 static ones, all at one place: the worst
// frame the physics' limits allow (Box2D keeps its contacts at their cap).
void BM_FrameAtThePhysicsLimits(benchmark::State& state) {
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::Store store;
  pf::Engine engine(store);
  const std::string text = "{\"objects\": [" + pile("ball", 1, 64, R"(, "body": {"type": "dynamic"})") + ", " +
                           pile("pin", 15, 64) + "]}";
  // The ball falls through the heap (the pairs it leaves and meets are looked at again as it
  // goes): the first 30 frames, over and over.
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) {
      state.PauseTiming();
      engine.open(pf::load_scene_text(text, "heap.json", "heap"));
      pf::take_log();
      state.ResumeTiming();
    }
    engine.frame();
  }
}
BENCHMARK(BM_FrameAtThePhysicsLimits)->Unit(benchmark::kMillisecond);

}  // namespace
