// The frame the player gets: logic, physics, the store's flush and drawing with the software
// renderer at 720 x 1280, in level 1, the hub and every level; and what a level's pin count
// costs. Drawing times are the renderer's own part of each frame, measured while the game runs
// (a picture that does not change costs nothing to keep, so a still scene says little).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/level_fixture.h"
#include "bench/summary.h"
#include "engine/render/render.h"
#include "engine/scene/object.h"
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
  if (!d.r) {
    bench::goal("level1 drawn", "level1 drawn in software, goal <= 0.1 ms: not measured: no software renderer", false);
    return state.SkipWithError("no software renderer");
  }
  for (int i = 0; i < kWarmUp; ++i) d.lv.frame();
  double sum_ms = 0;
  long long frames = 0;
  for (auto _ : state) {
    d.reset();
    d.lv.frame();
    state.SetIterationTime(d.draw_ms * 1e-3);
    sum_ms += d.draw_ms;
    ++frames;
  }
  double mean = frames ? sum_ms / double(frames) : 0;
  char line[160];
  std::snprintf(line, sizeof line, "level1 drawn in software at 720 x 1280: %.4f ms a frame (mean of %lld); goal <= 0.1 ms",
                mean, frames);
  bench::goal("level1 drawn", line, mean <= 0.1);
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
  bench::goal("every level", line, levels == 105 && worst <= 1.5);
}
BENCHMARK(BM_DrawEveryLevelSoftware)->Unit(benchmark::kMillisecond)->Iterations(1);


// ---------------------------------------------------------------- pin count

// Level 1 with its pins replaced by `pins` static pins on a staggered lattice over the whole field,
// where the ball plays. So that the ball still falls through the most of them, every variant has the
// same small ball (radius 0.1) and small pins (radius 0.04); only the number of pins, and so the
// lattice's spacing, differs.
std::string level1_with_pins(int pins) {
  std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/scenes/level1.json");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(ss.str());
  const float left = -7.3f, right = 7.3f, top = 10.8f, bottom = -12.2f;
  // Rows of alternating offset, spaced about evenly across and down, exactly `pins` in all.
  const float width = right - left, height = top - bottom;
  const float s = std::sqrt(width * height * 2.0f / (std::sqrt(3.0f) * float(pins)));
  const int cols = int(width / s) + 1;
  const int rows = (pins + cols - 1) / cols;
  const float across = width / float(cols), down = height / float(std::max(rows - 1, 1));
  for (auto& o : j["objects"]) {
    std::string name = o.value("name", "");
    if (name == "Ball") {
      o["collider"]["radius"] = 0.1;
      o["size"] = {0.014, 0.014};
    }
    if (name != "Pins") continue;
    auto& kids = o["children"];
    kids = nlohmann::json::array();
    for (int i = 0; i < pins; ++i) {
      int row = i / cols, col = i % cols;
      float x = left + across * (float(col) + (row % 2 ? 0.75f : 0.25f));
      float y = top - down * float(row);
      kids.push_back({{"template", "pin"},
                      {"name", "x" + std::to_string(i)},
                      {"pos", {x, y}},
                      {"size", {0.15, 0.15}},
                      {"collider", {{"shape", "circle"}, {"radius", 0.04}, {"material", "pin"}}}});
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

// The same frames of each variant, one after the other, a few rounds; the medians, and the ratio
// of the most pins to 30. The most is what a scene file may hold beside the level's own colliders
// (the loader refuses more than kMaxColliders, which the physics is known to hold).
void pins_ratio(benchmark::State& state, bool drawn) {
  constexpr int kMostPins = 900;
  static_assert(kMostPins + 100 <= int(pf::kMaxColliders), "room for level 1's own colliders");
  const int counts[] = {30, 300, kMostPins};
  std::vector<double> per[3], bare[3];
  const int frames = 2400;
  double bare_ms = 0;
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
      lv.frame();
      bench::RawWorld raw(lv);
      for (int i = 1; i < 240; ++i) {
        lv.frame();
        raw.frame();
      }
      auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) lv.frame();
      auto t1 = Clock::now();
      for (int i = 0; i < frames; ++i) raw.frame();
      ms = ms_between(t0, t1);
      bare_ms = ms_between(t1, Clock::now());
    }
    return ms / frames;
  };
  for (auto _ : state)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k) {
        per[k].push_back(run(counts[k]));
        bare[k].push_back(bare_ms / frames);
      }
  double m[3], b[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = median(per[k]);
    b[k] = median(bare[k]);
    state.counters["pins" + std::to_string(counts[k]) + "_us"] = m[k] * 1e3;
  }
  double ratio = m[2] / m[0], limit = drawn ? 1.2 : 1.5;
  state.counters["ratio"] = ratio;
  char line[240];
  std::snprintf(line, sizeof line,
                "level1 frame%s with pins in the field, %d / 30: %.3fx (30: %.2f us, 300: %.2f us, %d: %.2f us); "
                "goal <= %.1fx",
                drawn ? " drawn" : " (logic and physics)", kMostPins, ratio, m[0] * 1e3, m[1] * 1e3, kMostPins,
                m[2] * 1e3, limit);
  bench::goal(drawn ? "pins drawn" : "pins", line, ratio <= limit);
  if (!drawn) {
    std::snprintf(line, sizeof line,
                  "  the same bodies in a bare Box2D world: %d / 30 %.3fx (30: %.2f us, 300: %.2f us, %d: %.2f us)",
                  kMostPins, b[2] / b[0], b[0] * 1e3, b[1] * 1e3, kMostPins, b[2] * 1e3);
    bench::summary("pins bare", line);
  }
}

void BM_PinsInTheField(benchmark::State& state) { pins_ratio(state, false); }
BENCHMARK(BM_PinsInTheField)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PinsInTheFieldDrawn(benchmark::State& state) { pins_ratio(state, true); }
BENCHMARK(BM_PinsInTheFieldDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
