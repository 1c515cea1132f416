// The frame the player gets: logic, physics, the store's flush and drawing with the software
// renderer at 720 x 1280, in level 1, the hub and every level; and what a level's pin count
// costs. Drawing times are the renderer's own part of each frame, measured while the game runs
// (a picture that does not change costs nothing to keep, so a still scene says little).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/level_fixture.h"
#include "bench/summary.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "game/play/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 600;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count()) * 1e-6;
}

// A level with a software renderer drawing every frame into a picture in memory.
struct Drawn {
  bench::Level lv;
  std::unique_ptr<pf::Renderer> r;
  double draw_ms = 0;  // summed since the last reset
  long long draws = 0;
  template <class... A>
  explicit Drawn(A&&... a) : lv(std::forward<A>(a)...) {
    std::string err;
    r = pf::Renderer::offscreen(pf::kRefW, pf::kRefH, &err);
    if (!r) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return;
    }
    lv.e->render = [this] {
      if (!lv.e->scene()) return;
      auto t0 = Clock::now();
      r->draw(*lv.e->scene());
      draw_ms += ms_between(t0, Clock::now());
      ++draws;
    };
  }
  void reset() {
    draw_ms = 0;
    draws = 0;
  }
  double mean_draw_ms() const { return draws ? draw_ms / double(draws) : 0; }
};

using bench::TempDir;

// Level 1 as played, the store a SQLite file: frames whose score changed (a peg) flush it.
void full_frame(benchmark::State& state, bool score_every_frame) {
  TempDir tmp;
  Drawn d("level1", pf::open_store((tmp.dir / "progress.db").string()));
  if (!d.r) return state.SkipWithError("no software renderer");
  for (int i = 0; i < kWarmUp; ++i) d.lv.frame();
  d.reset();
  long long n = 0;
  for (auto _ : state) {
    if (score_every_frame) pf::UIManager::score += 50;
    d.lv.frame();
    if (++n % 4096 == 0) {
      state.PauseTiming();
      d.lv.store->checkpoint();  // as the game does at quiet moments
      state.ResumeTiming();
    }
  }
  state.counters["draw_ms"] = d.mean_draw_ms();
}

void BM_Level1FullFrame(benchmark::State& state) { full_frame(state, false); }
BENCHMARK(BM_Level1FullFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Level1FullFrameScoreChanged(benchmark::State& state) { full_frame(state, true); }
BENCHMARK(BM_Level1FullFrameScoreChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Only the drawing of each frame, timed by hand, while level 1 plays.
void BM_DrawLevel1Software(benchmark::State& state) {
  Drawn d("level1");
  if (!d.r) return state.SkipWithError("no software renderer");
  for (int i = 0; i < kWarmUp; ++i) d.lv.frame();
  for (auto _ : state) {
    d.reset();
    d.lv.frame();
    state.SetIterationTime(d.draw_ms * 1e-3);
  }
  state.counters["gathered"] = double(d.r->stats().gathered);
  state.counters["quads"] = double(d.r->stats().sprites);
  state.counters["text_renders"] = double(d.r->stats().text_renders);
}
BENCHMARK(BM_DrawLevel1Software)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The hub's main view, left alone.
void BM_DrawHubSoftware(benchmark::State& state) {
  Drawn d("main_level");
  if (!d.r) return state.SkipWithError("no software renderer");
  for (int i = 0; i < 120; ++i) d.lv.frame();
  for (auto _ : state) {
    d.reset();
    d.lv.frame();
    state.SetIterationTime(d.draw_ms * 1e-3);
  }
}
BENCHMARK(BM_DrawHubSoftware)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Every level, played a little: launched (or dropped in the middle), one drop of the ball drawn.
void BM_DrawEveryLevelSoftware(benchmark::State& state) {
  double worst = 0, sum = 0;
  int worst_level = 0, levels = 0;
  for (auto _ : state) {
    for (int k = 1; k <= 105; ++k) {
      Drawn d("level" + std::to_string(k));
      if (!d.r || !d.lv.e->scene()) continue;
      pf::Scene& s = *d.lv.e->scene();
      bool launcher = s.find("Canvas/Launch") != nullptr;
      for (int i = 0; i < 120; ++i) {
        if (!launcher && i == 30) d.lv.e->input().push_touch(0, pf::TouchPhase::Began, {360, 640});
        if (!launcher && i == 31) d.lv.e->input().push_touch(0, pf::TouchPhase::Ended, {360, 640});
        d.lv.frame();
      }
      d.reset();
      for (int i = 0; i < 240; ++i) d.lv.frame();
      double ms = d.mean_draw_ms();
      sum += ms;
      ++levels;
      if (ms > worst) {
        worst = ms;
        worst_level = k;
      }
    }
  }
  state.counters["worst_ms"] = worst;
  state.counters["worst_level"] = worst_level;
  state.counters["mean_ms"] = levels ? sum / levels : 0;
  char line[160];
  std::snprintf(line, sizeof line, "drawing, every level: mean %.3f ms, worst %.3f ms (level %d); goal <= 1.5 ms",
                levels ? sum / levels : 0, worst, worst_level);
  bench::summary("every level", line);
}
BENCHMARK(BM_DrawEveryLevelSoftware)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap allocations of level 1's frames with drawing and the store a SQLite file (a peg saves the
// score), every frame counted, once every picture and pool has been seen: the warm-up plays rounds of the seven drops until one in which no sprite
// was copied and no pool grew (a text's copies are made anew with each new text: not counted). Beside the total, the frames split into quiet ones (nothing came or
// went, no text changed) and the others (a peg hit: its pop-up, the new score rendered by SDL_ttf).
void BM_Level1AllocationsWithDrawing(benchmark::State& state) {
  TempDir tmp;
  Drawn d("level1", pf::open_store((tmp.dir / "progress.db").string()));
  if (!d.r) return state.SkipWithError("no software renderer");
  long long made = -1;
  size_t most_objects = 0;
  auto news = [&] {
    bool fresh = d.r->stats().sprite_copies != made || d.lv.e->scene()->objects().size() > most_objects;
    made = d.r->stats().sprite_copies;
    most_objects = std::max(most_objects, d.lv.e->scene()->objects().size());
    return fresh;
  };
  news();
  bool settled = false;
  long long warm = bench::warm_up([&] { d.lv.frame(); }, news, 10 * bench::kRelaunch, 40, settled);
  long long quiet = 0, quiet_allocs = 0, busy = 0, busy_allocs = 0;
  long long made_before = d.r->stats().sprite_copies, texts_before = d.r->stats().text_renders;
  bool last_calm = true;  // what goes at the end of one frame is drawn away in the next
  for (auto _ : state) {
    for (int i = 0; i < 2 * bench::kRound; ++i) {
      const pf::Scene* s = d.lv.e->scene();
      uint64_t structure = s->structure_version();
      long long texts = d.r->stats().text_renders, copies = d.r->stats().pictures_made;
      long long before = bench::allocations();
      d.lv.frame();
      long long n = bench::allocations() - before;
      bool calm = s == d.lv.e->scene() && s->structure_version() == structure &&
                  d.r->stats().text_renders == texts && d.r->stats().pictures_made == copies;
      std::swap(calm, last_calm);
      calm = calm && last_calm;
      (calm ? quiet : busy) += 1;
      (calm ? quiet_allocs : busy_allocs) += n;
    }
  }
  long long made_in = d.r->stats().sprite_copies - made_before, texts_in = d.r->stats().text_renders - texts_before;
  long long frames = quiet + busy, total = quiet_allocs + busy_allocs;
  state.counters["allocs_per_frame"] = frames ? double(total) / double(frames) : 0;
  state.counters["quiet_allocs_per_frame"] = quiet ? double(quiet_allocs) / double(quiet) : 0;
  state.counters["busy_frames"] = double(busy);
  state.counters["warm_up_frames"] = double(warm);
  char line[400];
  if (bench::counting())
    std::snprintf(line, sizeof line,
                  "level1 with drawing, every malloc: %lld allocations in %lld frames (goal 0), after %lld frames of "
                  "warm-up%s; %lld in %lld quiet frames, %lld in the %lld where something came, went or a text changed; "
                  "%lld texts rendered, %lld sprites copied",
                  total, frames, warm, settled ? "" : " (still seeing new pictures or pool copies)", quiet_allocs, quiet,
                  busy_allocs, busy, texts_in, made_in);
  else
    std::snprintf(line, sizeof line, "level1 with drawing: allocations not counted in this build");
  bench::summary("level1 allocations drawn", line);
}
BENCHMARK(BM_Level1AllocationsWithDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- pin count

// Level 1 with its pins made up to `pins` static pins: the extra ones stand between the side
// walls and the outer walls, where the ball never goes, so that only their number differs.
std::string level1_with_pins(int pins) {
  std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/scenes/level1.json");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(ss.str());
  for (auto& o : j["objects"]) {
    if (o.value("name", "") != "Pins") continue;
    auto& kids = o["children"];
    int have = int(kids.size());
    int extra = std::max(0, pins - have);
    const int cols = 12, rows = (extra + 2 * cols - 1) / (2 * cols);
    for (int i = 0; i < extra; ++i) {
      int side = i % 2, cell = i / 2;
      float x = 8.65f + 0.2f * float(cell % cols);
      float y = -12.4f + 29.0f * float(cell / cols) / float(std::max(rows, 1));
      kids.push_back({{"template", "pin"},
                      {"name", "x" + std::to_string(i)},
                      {"pos", {side ? -x : x, y}},
                      {"size", {0.15, 0.15}}});
    }
  }
  return j.dump();
}

std::unique_ptr<pf::Scene> pins_scene(int pins) {
  return pf::load_scene_text(level1_with_pins(pins), "level1.json", "level1");
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The same frames of both levels, one after the other, a few rounds; the ratio of the medians.
void pins_ratio(benchmark::State& state, bool drawn) {
  std::vector<double> many, few;
  const int frames = 2400;
  auto run = [&](int pins) {
    double ms = 0;
    if (drawn) {
      Drawn d(pins_scene(pins));
      for (int i = 0; i < 240; ++i) d.lv.frame();
      auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) d.lv.frame();
      ms = ms_between(t0, Clock::now());
    } else {
      bench::Level lv(pins_scene(pins));
      for (int i = 0; i < 240; ++i) lv.frame();
      auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) lv.frame();
      ms = ms_between(t0, Clock::now());
    }
    return ms / frames;
  };
  for (auto _ : state) {
    for (int r = 0; r < 5; ++r) {
      many.push_back(run(3000));
      few.push_back(run(30));
    }
  }
  double a = median(many), b = median(few);
  state.counters["pins3000_us"] = a * 1e3;
  state.counters["pins30_us"] = b * 1e3;
  state.counters["ratio"] = a / b;
  char line[200];
  std::snprintf(line, sizeof line, "level1 frame%s with 3000 static pins / with 30: %.3fx (%.2f / %.2f us); goal <= 1.2x",
                drawn ? " drawn" : " (logic and physics)", a / b, a * 1e3, b * 1e3);
  bench::summary(drawn ? "pins drawn" : "pins", line);
}

void BM_Pins3000Versus30(benchmark::State& state) { pins_ratio(state, false); }
BENCHMARK(BM_Pins3000Versus30)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Pins3000Versus30Drawn(benchmark::State& state) { pins_ratio(state, true); }
BENCHMARK(BM_Pins3000Versus30Drawn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
