// One frame of level 1 drawn by the software renderer at the reference size, texts cached.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"

namespace {

void BM_RenderLevel1Software(benchmark::State& state) {
  pf::set_log_quiet(true);
  pf::Store store;
  pf::Engine engine(store);
  std::string err;
  if (!engine.load("level1", &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (int i = 0; i < 10; ++i) engine.frame();
  auto r = pf::Renderer::offscreen(pf::kRefW, pf::kRefH, &err);
  if (!r) {
    state.SkipWithError(err.c_str());
    return;
  }
  r->draw(*engine.scene());  // loads sprites and renders the texts once
  for (auto _ : state) r->draw(*engine.scene());
  state.counters["quads"] = double(r->stats().sprites);
  state.counters["text_renders"] = double(r->stats().text_renders);
}
BENCHMARK(BM_RenderLevel1Software)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
