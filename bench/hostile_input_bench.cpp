// What the limits on hostile input cost: the console's line reader on a line of a given length
// (linear: twice the bytes, twice the time), and the frames of a scene at the physics' limits with
// every collider in one place.
#include <benchmark/benchmark.h>

#include <memory>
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

// Heaps of colliders all at one place, the worst the physics' limits allow (colliders_fit in
// engine/scene/object.h): `moving` objects with a dynamic body of `each` colliders (past 64, on
// children of 64 riding on it) in `statics` static colliders, 64 to an object. A frame costs
// about the pairs the colliders on bodies meet times the contacts Box2D looks through for each.
struct Heap {
  int moving, each, statics;
};
const Heap kHeaps[] = {
    {1, 64, 960},   // a ball of one object's colliders in 1024 colliders
    {1, 512, 512},  // the worst of 1024: half of them on one body
    {256, 4, 0},    // every body dynamic
    {1, 64, 4032},  // the most on bodies in the most still colliders, 4096 in all
};

std::string heap_text(const Heap& h) {
  std::string objects;
  if (h.each > 64) {
    // One body whose colliders lie on its children (they ride on it), 64 to a child.
    objects = "{\"name\": \"ball\", \"body\": {\"type\": \"dynamic\"}, \"children\": [" + pile("c", h.each / 64, 64) + "]}";
  } else {
    objects = pile("ball", h.moving, h.each, R"(, "body": {"type": "dynamic"})");
  }
  if (h.statics) objects += ", " + pile("pin", h.statics / 64, 64);
  return "{\"objects\": [" + objects + "]}";
}

// An engine and the text of one heap, opened anew as often as wanted.
struct HeapPlay {
  const Heap& heap;
  pf::Store store;
  std::unique_ptr<pf::Engine> engine;
  std::string text;
  explicit HeapPlay(benchmark::State& state) : heap(kHeaps[state.range(0)]), text(heap_text(heap)) {
    pf::set_log_quiet(true);
    pf::Registry::get().reset_statics();
    engine = std::make_unique<pf::Engine>(store);
    state.SetLabel(std::to_string(heap.moving) + " dynamic x " + std::to_string(heap.each) + " in " +
                   std::to_string(heap.moving * heap.each + heap.statics) + " colliders");
  }
  void open() {
    engine->open(pf::load_scene_text(text, "heap.json", "heap"));
    pf::take_log();
  }
};

// The frames after the first: the ball falls through the heap (the pairs it leaves and meets are
// looked at again as it goes), the first 30 frames after the first, over and over.
void BM_FrameAtThePhysicsLimits(benchmark::State& state) {
  HeapPlay play(state);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) {
      state.PauseTiming();
      play.open();
      play.engine->frame();
      state.ResumeTiming();
    }
    play.engine->frame();
  }
}
BENCHMARK(BM_FrameAtThePhysicsLimits)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first frame of a heap: Box2D pairs every new collider with every other once (those of one
// body are dropped at once, but each is a pair it lists), so this frame grows as the square of
// the colliders in one place.
void BM_FirstFrameAtThePhysicsLimits(benchmark::State& state) {
  HeapPlay play(state);
  for (auto _ : state) {
    state.PauseTiming();
    play.open();
    state.ResumeTiming();
    play.engine->frame();
  }
}
BENCHMARK(BM_FirstFrameAtThePhysicsLimits)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
