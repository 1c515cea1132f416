// Level 1 as the benchmarks play it, the same way the peer program in LÖVE does: launched in the
// first frame, dt 1/60 s, and every 240 frames the ball goes back to the top at x = k % 7 - 3
// keeping its velocity. The level never ends (a win or a loss would show its panel and freeze
// play, and the frames measured would be paused ones). Beside it, a bare Box2D world holding a
// copy of the level's bodies, stepped the same way.
#pragma once
#include <box2d/box2d.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/store/store.h"

namespace bench {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRelaunch = 240;  // frames a drop lasts before the ball goes back to the top

// A folder for a store file, gone with it.
struct TempDir {
  std::filesystem::path dir;
  TempDir();
  ~TempDir();
};

// Where the ball goes back to before frame n (1-based), if it does.
bool relaunch_at(long long n, float& x, float& y);

struct Level {
  std::unique_ptr<pf::Store> store;
  std::unique_ptr<pf::Engine> e;
  pf::Object* ball = nullptr;
  long long n = 0;
  // `scene` a scene name or a scene file; `backing` the store (nullptr: in memory);
  // `shared_statics` false builds a body per static object (physics.h).
  explicit Level(const std::string& scene = "level1", std::unique_ptr<pf::Store> backing = nullptr,
                 bool shared_statics = true);
  explicit Level(std::unique_ptr<pf::Scene> scene, std::unique_ptr<pf::Store> backing = nullptr);
  void frame();

 private:
  void setup();
};

// Every body of the level's world with all its properties (type, place, velocities, damping,
// gravity scale, sleeping, bullet, fixed rotation) and every fixture (shape, density, friction,
// bounciness, sensor, filter).
struct RawWorld {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ball = nullptr;
  long long n = 0;
  explicit RawWorld(Level& lv);
  void frame();
  int bodies() const { return world.GetBodyCount(); }
};

}  // namespace bench
