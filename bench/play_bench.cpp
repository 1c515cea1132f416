// The frame of level 1 (everything but rendering) beside a raw Box2D world that holds the same
// bodies and is stepped the same way, in one run; and the heap allocations of the frame path
// once the level has settled into play.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <chrono>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "game/play/UIManager.h"

// Every allocation of the program is counted, so that a stretch of frames can say how many it made.
namespace {
std::atomic<long long> g_news{0};
}
void* operator new(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// GCC sees free() meet the new above through inlining and takes them for a mismatch; they match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRelaunch = 240;  // frames a drop lasts before the ball goes back to the top

struct Level {
  pf::Store store;
  std::unique_ptr<pf::Engine> e;
  pf::Object* ball = nullptr;
  long long n = 0;
  Level() {
    pf::set_log_quiet(true);
    pf::Registry::get().reset_statics();
    pf::random_seed(3);
    e = std::make_unique<pf::Engine>(store);
    e->set_real_dt(kDt);
    std::string err;
    if (!e->load("level1", &err)) std::fprintf(stderr, "%s\n", err.c_str());
    ball = e->scene()->find("Ball");
    e->input().push_click(e->scene()->find("Canvas/Launch"));
  }
  void frame() {
    if (++n % kRelaunch == 0) restart();
    // The level never ends here: a win or a loss would show its panel and freeze play, and the
    // frames measured would be paused ones.
    pf::UIManager::sa = 1;
    e->frame();
    pf::take_log();  // the log is the console's; nobody reads it here
  }
  // The ball back at the top, falling anew through the field.
  void restart() {
    ball->set_position({float((n / kRelaunch) % 7) - 3.0f, 12.5f, 0});
    pf::set_velocity(*ball, {0, 0});
  }
};

// The same bodies, copied from the level's own world.
struct Raw {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ball = nullptr;
  long long n = 0;
  explicit Raw(Level& lv) {
    std::set<b2Body*> seen;
    for (auto& o : lv.e->scene()->objects()) {
      b2Body* b = static_cast<b2Body*>(o->physics_body);
      if (!b || !seen.insert(b).second) continue;
      b2BodyDef bd;
      bd.type = b->GetType();
      bd.position = b->GetPosition();
      bd.angle = b->GetAngle();
      bd.bullet = b->IsBullet();
      bd.fixedRotation = b->IsFixedRotation();
      b2Body* c = world.CreateBody(&bd);
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.isSensor = f->IsSensor();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        c->CreateFixture(&fd);
      }
      if (reinterpret_cast<pf::Object*>(b->GetUserData().pointer) == lv.ball) ball = c;
    }
    ball->SetType(b2_dynamicBody);
  }
  void frame() {
    if (++n % kRelaunch == 0) {
      ball->SetTransform(b2Vec2(float((n / kRelaunch) % 7) - 3.0f, 12.5f), 0);
      ball->SetLinearVelocity(b2Vec2(0, 0));
    }
    world.Step(kDt, 8, 3);
  }
};

double g_level_ns = 0, g_raw_ns = 0;

void report() {
  if (g_level_ns > 0 && g_raw_ns > 0)
    std::printf("level1 frame / raw Box2D step: %.3fx (goal <= 1.25x)\n", g_level_ns / g_raw_ns);
}

void BM_Level1Frame(benchmark::State& state) {
  Level lv;
  for (int i = 0; i < 600; ++i) lv.frame();  // warm up: launched, pop-ups come and go
  for (auto _ : state) lv.frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Level1Frame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_RawBox2DStep(benchmark::State& state) {
  Level lv;
  Raw raw(lv);
  for (int i = 0; i < 600; ++i) raw.frame();
  for (auto _ : state) raw.frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawBox2DStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Times both over the same frames, alternating, so that the ratio sees the same machine state.
void BM_Level1VersusRaw(benchmark::State& state) {
  Level lv;
  Raw raw(lv);
  for (int i = 0; i < 600; ++i) {
    lv.frame();
    raw.frame();
  }
  double level_ns = 0, raw_ns = 0;
  long long frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRelaunch; ++i) lv.frame();
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRelaunch; ++i) raw.frame();
    auto t2 = std::chrono::steady_clock::now();
    level_ns += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    raw_ns += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count());
    frames += kRelaunch;
  }
  g_level_ns = level_ns / double(frames);
  g_raw_ns = raw_ns / double(frames);
  state.counters["level_us"] = g_level_ns / 1000;
  state.counters["raw_us"] = g_raw_ns / 1000;
  state.counters["ratio"] = g_level_ns / g_raw_ns;
  report();
}
BENCHMARK(BM_Level1VersusRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Allocations over 1000 frames of play after a warm-up.
void BM_Level1AllocationsPerFrame(benchmark::State& state) {
  Level lv;
  for (int i = 0; i < 600; ++i) lv.frame();
  long long total = 0, frames = 0;
  for (auto _ : state) {
    long long before = g_news.load();
    for (int i = 0; i < 1000; ++i) lv.frame();
    total += g_news.load() - before;
    frames += 1000;
  }
  state.counters["allocs_per_frame"] = double(total) / double(frames);
  std::printf("level1: %lld allocations over %lld frames of play\n", total, frames);
}
BENCHMARK(BM_Level1AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
