// The frame the player gets: logic, physics, the store's flush and drawing with the software
// renderer at 720 x 1280, in level 1, the hub and every level; and what a level's pin count
// costs, pins where the ball plays in a field as tall as they need. Drawing times are the renderer's own part of each frame, measured while the game runs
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/level_fixture.h"
#include "bench/summary.h"
#include "engine/physics/world.h"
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


// ---------------------------------------------------------------- pins in a field

// Level 1 with `pins` of its own pins (their size and spacing: rows of five, 2.45 apart, every
// other row shifted by half of that) in a field as wide as level 1's and as tall as they need.
// The lowest row stays where level 1's is, with the floor and the goal below it; the field grows
// upward, and the walls, the roof, the ball's start and the background (one picture after another)
// with it. Level 1's pegs give their places to pins.
struct FieldPlan {
  int pins = 0, rows = 0;
  float bottom = -9.556f, top = 0;  // the lowest and the highest row
  float start = 0;                  // where the ball starts, and goes back to
};

constexpr float kRowsApart = 2.44f, kPinsApart = 2.45f;

FieldPlan field_plan(int pins) {
  FieldPlan f;
  f.pins = pins;
  f.rows = (pins + 4) / 5;
  f.top = f.bottom + kRowsApart * float(f.rows - 1);
  f.start = f.top + 2.55f;  // level 1: its ball 2.55 over its top row
  return f;
}

nlohmann::json level1_json() {
  std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/scenes/level1.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

std::string level1_field(const FieldPlan& f) {
  nlohmann::json j = level1_json();
  const float rise = f.top - 9.951f;  // level 1's top row
  nlohmann::json backgrounds = nlohmann::json::array();
  for (auto& o : j["objects"]) {
    const std::string name = o.value("name", "");
    if (name == "Pins") {
      auto& kids = o["children"];
      kids = nlohmann::json::array();
      for (int i = 0; i < f.pins; ++i) {
        const int row = i / 5, col = i % 5;
        const float x = (row % 2 ? -4.25f : -5.44f) + kPinsApart * float(col);
        kids.push_back({{"template", "pin"},
                        {"name", "p" + std::to_string(i + 1)},
                        {"pos", {x, f.bottom + kRowsApart * float(row)}},
                        {"size", {0.896, 0.896}}});
      }
    } else if (name == "Pegs") {
      o["children"] = nlohmann::json::array();
    } else if (name == "Ball") {
      o["pos"] = {-2.966, f.start};
    } else if (name == "Walls") {
      for (auto& w : o["children"]) {
        const std::string part = w.value("name", "");
        if (part == "Left" || part == "Right" || part == "Roof") {
          w["pos"][1] = w["pos"][1].get<float>() + rise;
        } else {
          // From level 1's bottom (2 - 18) to its top (2 + 18) raised with the field.
          const float low = -16.0f, high = 20.0f + std::max(rise, 0.0f);
          w["pos"][1] = (low + high) / 2;
          if (w.contains("size")) w["size"][1] = high - low;
          w["collider"]["size"][1] = high - low;
        }
      }
    } else if (name == "Background") {
      for (int k = 1; 48.0f * float(k) < rise + 24.0f; ++k) {
        nlohmann::json b = o;
        b["name"] = "Background" + std::to_string(k + 1);
        b["pos"][1] = o["pos"][1].get<float>() + 48.0f * float(k);
        backgrounds.push_back(b);
      }
    }
  }
  for (auto& b : backgrounds) j["objects"].push_back(b);
  return j.dump();
}

// Plays a field: the ball goes back to its start when it falls past the lowest row (keeping its
// velocity, at x = k % 7 - 3 on its k-th time), and the camera follows it. Level 1's camera
// centres on its mark whenever the mark is in the upper half of the screen; the mark follows the
// ball's height here, and since that camera never goes down on its own, the bench takes it down
// with the ball.
struct FieldPlay {
  FieldPlan plan;
  pf::Object* mark = nullptr;
  pf::Object* camera = nullptr;
  long long falls = 0;  // times the ball went from the start past the lowest row
  void find(pf::Scene& s) {
    mark = s.find("CameraMark");
    camera = s.find("Main Camera");
  }
  void frame(bench::Level& lv) {
    pf::Vec3 b = lv.ball->position();
    if (b.y < plan.bottom - 1.5f) {
      lv.ball->set_position({float(falls % 7) - 3.0f, plan.start, 0});
      ++falls;
      b = lv.ball->position();
    }
    mark->set_position({0, b.y, 0});
    pf::Vec3 c = camera->position();
    if (b.y < c.y) camera->set_position({0, b.y, c.z});
    pf::UIManager::sa = 1;  // the level never ends (see level_fixture.h)
    lv.e->frame();
  }
};

// The same field in a bare Box2D world (level_fixture.h), the ball sent back the same way.
void bare_field_frame(bench::RawWorld& raw, const FieldPlan& plan, long long& falls) {
  const b2Vec2 b = raw.ball->GetPosition();
  if (b.y < plan.bottom - 1.5f) {
    raw.ball->SetTransform(b2Vec2(float(falls % 7) - 3.0f, plan.start), raw.ball->GetAngle());
    raw.ball->SetAwake(true);
    ++falls;
  }
  raw.world.Step(bench::kDt, 8, 3);
}

// What the ball did in a field, so that a field's figure is seen to be play and not a ball at rest
// or gone: pins touched a second (a pin counts again once the ball has left it), how many pins
// it touched at all, and how often it fell through the whole field.
struct Travel {
  long long touches = 0, frames = 0, falls = 0;
  size_t distinct = 0;
};

Travel travel(const FieldPlan& plan, int warm, int frames) {
  bench::Level lv(pf::load_scene_text(level1_field(plan), "level1.json", "level1"));
  FieldPlay play{plan};
  play.find(*lv.e->scene());
  std::set<const pf::Object*> ever, before, now;
  Travel t;
  for (int i = 0; i < warm + frames; ++i) {
    play.frame(lv);
    if (i < warm) continue;
    now.clear();
    for (b2ContactEdge* e = static_cast<b2Body*>(lv.ball->physics_body)->GetContactList(); e; e = e->next) {
      if (!e->contact->IsTouching()) continue;
      b2Fixture* f = e->contact->GetFixtureA()->GetBody() == e->other ? e->contact->GetFixtureA() : e->contact->GetFixtureB();
      const auto* info = reinterpret_cast<const pf::FixtureInfo*>(f->GetUserData().pointer);
      if (info && info->obj->tag == "pin") now.insert(info->obj);
    }
    for (const pf::Object* p : now)
      if (!before.count(p)) {
        ++t.touches;
        ever.insert(p);
      }
    before.swap(now);
  }
  t.frames = frames;
  t.falls = play.falls;
  t.distinct = ever.size();
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// 30, 300 and 3,000 pins in their fields, the same frames of each one after the other, a few
// rounds; the medians, and the ratio of 3,000 to 30. The ball falls 600 rows at 3,000 pins, so
// the logic is timed over enough frames for it to fall through the whole field more than once.
// Drawing is timed over fewer (a frame drawn costs a thousand times more); the camera moves every
// frame, so each is drawn whole.
void pins_in_the_field(benchmark::State& state, bool drawn) {
  const int counts[] = {30, 300, 3000};
  static_assert(3000 + 100 <= int(pf::kMaxStillColliders), "room for level 1's own colliders");
  const int warm = 240, frames = drawn ? 3000 : 80000, rounds = drawn ? 3 : 5;
  std::vector<double> per[3], bare[3];
  auto run = [&](int k) {
    const FieldPlan plan = field_plan(counts[k]);
    auto scene = pf::load_scene_text(level1_field(plan), "level1.json", "level1");
    if (drawn) {
      Drawn d(std::move(scene));
      FieldPlay play{plan};
      play.find(*d.lv.e->scene());
      for (int i = 0; i < warm; ++i) play.frame(d.lv);
      auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) play.frame(d.lv);
      per[k].push_back(ms_between(t0, Clock::now()) / frames);
      return;
    }
    bench::Level lv(std::move(scene));
    FieldPlay play{plan};
    play.find(*lv.e->scene());
    play.frame(lv);
    bench::RawWorld raw(lv);
    long long raw_falls = play.falls;
    for (int i = 1; i < warm; ++i) {
      play.frame(lv);
      bare_field_frame(raw, plan, raw_falls);
    }
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) play.frame(lv);
    auto t1 = Clock::now();
    for (int i = 0; i < frames; ++i) bare_field_frame(raw, plan, raw_falls);
    per[k].push_back(ms_between(t0, t1) / frames);
    bare[k].push_back(ms_between(t1, Clock::now()) / frames);
  };
  for (auto _ : state)
    for (int r = 0; r < rounds; ++r)
      for (int k = 0; k < 3; ++k) run(k);
  double m[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = median(per[k]);
    state.counters["pins" + std::to_string(counts[k]) + "_us"] = m[k] * 1e3;
  }
  const double ratio = m[2] / m[0], limit = drawn ? 1.2 : 1.5;
  state.counters["ratio"] = ratio;
  char line[320];
  std::snprintf(line, sizeof line,
                "pins where the ball plays, level 1's pins in a field as tall as they need%s, 3000 / 30: %.3fx "
                "(30: %.2f us, 300: %.2f us, 3000: %.2f us a frame); goal <= %.1fx",
                drawn ? ", drawn" : " (logic and physics)", ratio, m[0] * 1e3, m[1] * 1e3, m[2] * 1e3, limit);
  bench::goal(drawn ? "field drawn" : "field", line, ratio <= limit);
  if (drawn) return;
  double b[3];
  for (int k = 0; k < 3; ++k) b[k] = median(bare[k]);
  std::snprintf(line, sizeof line, "  the same bodies in a bare Box2D world: 3000 / 30 %.3fx (30: %.2f us, 300: %.2f us, 3000: %.2f us)",
                b[2] / b[0], b[0] * 1e3, b[1] * 1e3, b[2] * 1e3);
  bench::summary("field bare", line);
  for (int k = 0; k < 3; ++k) {
    const FieldPlan plan = field_plan(counts[k]);
    const Travel t = travel(plan, warm, frames);
    std::snprintf(line, sizeof line,
                  "  %d pins, %d rows, %.0f units tall: %.1f pins touched a second, %zu of the %d touched, "
                  "%lld falls through the whole field in %lld frames",
                  counts[k], plan.rows, plan.top - plan.bottom, double(t.touches) / (double(t.frames) * bench::kDt),
                  t.distinct, counts[k], t.falls, t.frames);
    bench::summary("field travel " + std::to_string(counts[k]), line);
  }
}

void BM_PinsInTheField(benchmark::State& state) { pins_in_the_field(state, false); }
BENCHMARK(BM_PinsInTheField)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PinsInTheFieldDrawn(benchmark::State& state) { pins_in_the_field(state, true); }
BENCHMARK(BM_PinsInTheFieldDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- pins packed on one screen

// For context, no goal: level 1's one screen of field packed with 30, 300 or 900 pins on a
// lattice, the ball and the pins shrunk so that 900 fit. Denser pins mean the ball meets many
// more of them a second, so Box2D's own contact work grows with the count (a bare Box2D world of
// the same bodies grows about as much as our frame): this measures Box2D's contacts, not what
// the count of pins costs the engine, which the field above does.
std::string level1_packed(int pins) {
  nlohmann::json j = level1_json();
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

std::unique_ptr<pf::Scene> packed_scene(int pins) {
  return pf::load_scene_text(level1_packed(pins), "level1.json", "level1");
}

// The same frames of each variant, one after the other, a few rounds; the medians, printed.
void pins_packed(benchmark::State& state, bool drawn) {
  const int counts[] = {30, 300, 900};
  std::vector<double> per[3], bare[3];
  const int frames = 2400;
  double bare_ms = 0;
  auto run = [&](int pins) {
    double ms = 0;
    if (drawn) {
      Drawn d(packed_scene(pins));
      for (int i = 0; i < 240; ++i) d.lv.frame();
      auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) d.lv.frame();
      ms = ms_between(t0, Clock::now());
    } else {
      bench::Level lv(packed_scene(pins));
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
  char line[320];
  std::snprintf(line, sizeof line,
                "pins packed on level 1's one screen, ball and pins shrunk%s, 900 / 30: %.3fx "
                "(30: %.2f us, 300: %.2f us, 900: %.2f us a frame; no goal: Box2D's contacts grow with the count)",
                drawn ? ", drawn" : " (logic and physics)", m[2] / m[0], m[0] * 1e3, m[1] * 1e3, m[2] * 1e3);
  bench::summary(drawn ? "packed drawn" : "packed", line);
  if (!drawn) {
    std::snprintf(line, sizeof line,
                  "  the same bodies in a bare Box2D world: 900 / 30 %.3fx (30: %.2f us, 300: %.2f us, 900: %.2f us)",
                  b[2] / b[0], b[0] * 1e3, b[1] * 1e3, b[2] * 1e3);
    bench::summary("packed bare", line);
  }
}

void BM_PinsPackedOnOneScreen(benchmark::State& state) { pins_packed(state, false); }
BENCHMARK(BM_PinsPackedOnOneScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PinsPackedOnOneScreenDrawn(benchmark::State& state) { pins_packed(state, true); }
BENCHMARK(BM_PinsPackedOnOneScreenDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
