// Number text, one scoreboard frame step, loading a scene of 500 objects, and loading chains of
// templates.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/numtext.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"

namespace {

void BM_NumberText(benchmark::State& state) {
  char buf[48];
  float v = 123456.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pf::number_text(v, buf, sizeof buf));
    // The value changes on each pass, so the conversion is not timed on one constant input.
    v += 1;
  }
}
BENCHMARK(BM_NumberText);

std::string level1_file() { return std::string(PINFALL_SOURCE_DIR) + "/scenes/level1.json"; }

void BM_ScoreboardFrameStep(benchmark::State& state) {
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::Store store;
  pf::Engine e(store);
  e.open(pf::load_scene_file(level1_file(), "level1"));
  // One frame runs before the component is looked up and before timing begins, so first-frame work
  // stays out of the figure.
  e.frame();
  auto* ui = static_cast<pf::UIManager*>(e.scene()->first_component("UIManager"));
  float s = 0;
  for (auto _ : state) {
    pf::UIManager::score = s;
    s += 50;
    ui->update();
    store.flush();
  }
}
BENCHMARK(BM_ScoreboardFrameStep);

// Builds a root with n pins as its children, laid out twenty to a row: pin 45 lands at x = 45 % 20
// = 5, y = 45 / 20 = 2. With n = 0 the child list is empty and the text is still valid JSON.
std::string scene_of(int n) {
  std::string s = R"({"materials": {"m": {"bounciness": 0.2}}, "objects": [{"name": "root", "children": [)";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += R"({"name": "pin)" + std::to_string(i) + R"(", "tag": "pin", "pos": [)" + std::to_string(i % 20) + ", " +
         std::to_string(i / 20) + R"(], "sprite": "pin", "size": [0.3, 0.3],
      "collider": {"shape": "circle", "radius": 0.15, "material": "m"}})";
  }
  return s + "]}]}";
}

void BM_LoadScene500(benchmark::State& state) {
  pf::set_log_quiet(true);
  std::string text = scene_of(500);
  pf::Store store;
  pf::Engine e(store);
  for (auto _ : state) {
    // The text is built once outside the loop, so a pass times parsing plus opening, including
    // replacing the scene of the pass before.
    e.open(pf::load_scene_text(text, "bench.json", "bench"));
    benchmark::DoNotOptimize(e.scene());
  }
}
BENCHMARK(BM_LoadScene500)->Unit(benchmark::kMillisecond);

// A chain of N templates, each starting from the next, and an object using the first: the load
// grows with N, not with N squared (nor does it run out of stack).
void BM_LoadTemplateChain(benchmark::State& state) {
  pf::set_log_quiet(true);
  const int n = int(state.range(0));
  std::string text = "{\"templates\": {";
  for (int i = 0; i < n; ++i)
    text += (i ? ", \"t" : "\"t") + std::to_string(i) + "\": {\"template\": \"t" + std::to_string(i + 1) + "\"}";
  // The last template names no other, which ends the chain. With n = 2 the object uses t0, which
  // leads to t1 and then t2.
  text += ", \"t" + std::to_string(n) + "\": {\"name\": \"end\"}}, \"objects\": [{\"name\": \"o\", \"template\": \"t0\"}]}";
  for (auto _ : state) benchmark::DoNotOptimize(pf::load_scene_text(text, "chain.json", "chain"));
  state.SetComplexityN(n);
}
// The sizes run are 1000, 1024, 4096, 16384 and 64000: both ends plus the powers of 4 between
// them. Complexity() fits the times against the n given to SetComplexityN.
BENCHMARK(BM_LoadTemplateChain)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
